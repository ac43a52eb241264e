#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The Help menu's commands: the Csound manual at the page of the selected
// opcode, the program's own help and the Csound web pages. Everything is
// handed to the desktop, and a hand-off that fails is told.
class HelpCommands : public QObject
{
    Q_OBJECT
public:
    struct Host {
        // The editor's selected text.
        std::function<QString()> selectedText;
        std::function<void(const QString &)> setStatus;
        // The Preferences dialog, shown modally.
        std::function<void()> showPreferences;
        // The help file of the preferences, as last read.
        std::function<QString()> helpPath;
    };

    explicit HelpCommands(const Host &host, QObject *parent = nullptr);

    // Csound Help: the help file of the preferences, at the page of the
    // selected word when the file is an HTML manual with a page for it.
    // Without a help file, offers the Preferences dialog.
    void csoundHelp();
    // The program's own help (help/index.html among its data) in the browser.
    void programHelp();
    // One of the four Csound pages of Help > Csound on the web.
    void openCsoundPage(int index);

    // The addresses of the four Csound pages, in the order of the menu.
    static QString csoundPageAddress(int index);
    // The file or page Csound Help opens for a selection and a help file.
    static QString csoundHelpTarget(const QString &helpPath, const QString &selection);

private:
    Host m_host;
};
