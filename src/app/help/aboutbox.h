#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The About box: the program's name and version, its comments and credit
// lines, its web page and feedback address as links, one of three logos
// chosen at random, and how often the program has been used (the tooltip of
// its icon). Two buttons show the About boxes of the toolkit the window is
// built from and start the desktop's sound settings.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    // startProgram starts the sound settings program without waiting; false
    // when it could not be started.
    using StartProgram = std::function<bool(const QString &program, const QStringList &arguments)>;
    explicit AboutBox(StartProgram startProgram, QWidget *parent = nullptr);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *logoLabel() const { return m_logo; }
    QLabel *webLink() const { return m_web; }
    QLabel *mailLink() const { return m_mail; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *controlsButton() const { return m_controls; }
    QPushButton *multimediaButton() const { return m_multimedia; }
    // 1, 2 or 3: the logo shown.
    int logoNumber() const { return m_logoNumber; }

    // The three logos, drawn for the program.
    static QPixmap logo(int number);

private:
    void showControlsAbout();
    void openMultimedia();

    StartProgram m_start;
    QLabel *m_icon = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_web = nullptr;
    QLabel *m_mail = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_controls = nullptr;
    QPushButton *m_multimedia = nullptr;
    int m_logoNumber = 1;
};
