#pragma once

#include <QDialog>
#include <QIcon>
#include <functional>

class QListWidget;
class QPushButton;

// The New Document dialog: the user picks the type of a new document from
// "Orchestra", "Score", "Unified Format" and "Text". OK (or Enter, or a
// double-click on an entry) chooses the selected entry's type; Cancel, Esc
// or closing the window chooses 255. Either way CurrentDocument::CurrentType is set
// to the choice.
class frmNew : public QDialog
{
    Q_OBJECT
public:
    // Gives the image of a key ("orchestra", "score", "csd", "new").
    using ImageSource = std::function<QIcon(const QString &key)>;

    explicit frmNew(QWidget *parent = nullptr, const ImageSource &images = ImageSource());

    // Shows the dialog modally over owner and returns the chosen type
    // (1 orchestra, 2 score, 3 unified, 0 text, 255 cancelled).
    static quint8 Ask(QWidget *owner, const ImageSource &images = ImageSource());

    // The type chosen when the dialog closed (255 until then).
    quint8 chosenType() const { return m_chosen; }

    QListWidget *lvwNew() const { return m_lvwNew; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void done(int result) override;

private:
    QListWidget *m_lvwNew;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    quint8 m_chosen = 255;
};
