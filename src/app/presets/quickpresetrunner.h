#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// "Run Kantrel Preset": the quick preset runner of the "/p FILE" mode. It
// names the file and its type, lists the presets in their order with the
// selected one's picture and description, and runs one on the file (OK,
// Enter, a double-click, or Ctrl/Alt with a digit for the first twenty),
// or opens the file in the editor. It closes after a run.
class QuickPresetRunner : public QDialog
{
    Q_OBJECT
public:
    // path: the file the presets run on.
    explicit QuickPresetRunner(const QString &path, QWidget *parent = nullptr);
    ~QuickPresetRunner() override;

    // Runs a preset: name, confirm macros, edit only (none: nothing runs).
    using RunHandler = std::function<void(const QString &, bool, bool)>;
    void setRunHandler(RunHandler handler) { m_run = std::move(handler); }
    // Starts a program without waiting; false when it could not be started
    // (default: a detached process).
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
    void setStarter(Starter starter) { m_start = std::move(starter); }

    // Runs the selected preset, Ctrl and Alt read as they are held now.
    void runSelected();
    // Opens the file in the editor: a new start of the program.
    void editDocument();

    QLabel *fileLine() const { return m_file; }
    QListWidget *presetList() const { return m_list; }
    QLabel *picture() const { return m_picture; }
    QLabel *description() const { return m_description; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *editButton() const { return m_edit; }

    // The line naming the file: its name (empty when it does not exist),
    // " (", its type's name and ")".
    static QString fileLineFor(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showSelected();
    void runAndClose(const QString &name, bool confirm, bool editOnly);
    bool handleDigit(QKeyEvent *event);

    QString m_path;
    RunHandler m_run;
    Starter m_start;
    QLabel *m_file = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_description = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_edit = nullptr;
};
