#pragma once

#include <QFileDialog>
#include <functional>

// Qt's own file dialog (never the desktop's native one, whose filters match
// names by letter case) with the checks the program's dialogs need, each
// asked through Platform::showMessage:
// - an Open dialog accepts only a file that exists;
// - a save dialog accepts only a name in a folder that exists and, when
//   asked to, confirms before an existing file is replaced;
// - a folder dialog accepts only an existing folder, and with a root folder
//   never leaves it.
// Every such dialog opens wide enough for its list's names, sizes, types and
// dates uncut, or at the size the user last gave one in this session.
class CheckedFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit CheckedFileDialog(QWidget *owner);

    // save dialogs: ask before an existing file is replaced.
    void setConfirmOverwrite(bool confirm) { m_confirmOverwrite = confirm; }
    bool confirmOverwrite() const { return m_confirmOverwrite; }

    // Folder dialogs: the folder the user can neither leave nor go above.
    // Empty means the whole file system.
    void setRootFolder(const QString &folder);
    QString rootFolder() const { return m_root; }

    // Shows the dialog modally, or hands it to the test handler when one is
    // set; true when it was accepted.
    bool run();

    // Replaces the user (tests): the handler gets the prepared dialog instead
    // of it being shown, and may select a file and accept() or reject() it;
    // whatever it leaves as the dialog's result counts. An empty function
    // restores the real dialog.
    using Handler = std::function<void(CheckedFileDialog &dialog)>;
    static void setHandler(Handler handler);

    // "<shown> already exists.", what is at path when it is not a plain
    // file of the user's own (a symbolic link and where it leads, another
    // user's file and whose), then "Do you want to replace it?".
    static QString replaceQuestion(const QString &shown, const QString &path);
    // Whether what is at path may be replaced by the user's own file; where
    // the folder will not let it be (another user's entry in a sticky
    // folder), says why in a box captioned caption and gives false: the
    // question above is not asked then.
    static bool refusedReplacing(const QString &path, const QString &caption = QString());

    // Checks the choice (see above) before the dialog closes with OK.
    void accept() override;


    // The full path of the file the dialog was accepted with, or empty. A
    // name typed with double quotes in it is taken as it stands (Qt's own
    // dialog would read it as a list of quoted names); only one pair around
    // the whole name is taken away.
    QString chosenFile() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool insideRoot(const QString &path) const;
    // Widens the list's columns to what their texts need and the dialog to
    // show them all, or gives it the size the user last chose.
    void fitColumns();
    // Widens the dialog until the list shows all its columns.
    void growToShowColumns();
    // Widens the Type column to the kinds of file the folder just read
    // holds.
    void fitLoadedTypes();
    // The typed name as it stands, as a full path, when it holds double
    // quotes that Qt's dialog would read otherwise; empty when it does not.
    QString typedAsItStands() const;

    bool m_confirmOverwrite = false;
    QString m_root;
    QString m_typedChoice;
    bool m_shown = false;
    bool m_fitsLoadedTypes = false;
};
