#pragma once

#include <QString>
#include <QStringList>

// Makes the program the desktop's handler of orchestra, score and unified
// files for the user, and undoes it. Everything it writes is the user's own:
//
// - the desktop entry "kantrel-documents.desktop" in
//   $XDG_DATA_HOME/applications, which opens a file in the program and
//   offers two actions, "Run Csound" (the program with "/r" and the file)
//   and "Run Kantrel Preset" (with "/p");
// - the MIME types text/x-csound-orc, text/x-csound-sco and text/x-csound-csd
//   with the glob patterns of the extension lists, in
//   $XDG_DATA_HOME/mime/packages/kantrel.xml, with the MIME database there
//   brought up to date (update-mime-database, where it is installed);
// - the program among the applications registered for the three types (so
//   that "Open with" offers it): the entry's MimeType key, the desktop
//   database made from it (update-desktop-database, where it is installed)
//   and the types' lines of "Added Associations" in the user's
//   mimeapps.list;
// - the program as the default application of the three types, through
//   `xdg-mime default` where xdg-mime is installed (it writes the user's
//   mimeapps.list).
//
// The desktop entry also records what was there before (the folders that did
// not exist, the default application each type had), so that remove() takes
// away exactly what associate() added and gives back the earlier defaults.
// No shell is involved: the tools are started with argument lists.
class FileAssociation
{
public:
    struct Extensions {
        QStringList orchestra;
        QStringList score;
        QStringList unified;
    };

    // program: the path the desktop entry starts.
    explicit FileAssociation(const QString &program);

    // $XDG_DATA_HOME and $XDG_CONFIG_HOME, or their defaults under the home folder.
    static QString dataHome();
    static QString configHome();

    static QString desktopFileName();
    static QStringList mimeTypes();
    QString desktopEntryPath() const;
    QString mimePackagePath() const;

    // Whether the desktop entry or the MIME package is in place.
    bool isAssociated() const;

    // Writes the association; running it again writes the same. False with
    // what failed in error; what was written before the failure stays.
    bool associate(const Extensions &extensions, QString *error);
    // Removes what associate() wrote and gives back the defaults the types
    // had before. False with what failed in error.
    bool remove(QString *error);

    // The texts written (tests).
    QString desktopEntryText(const QStringList &created, const QStringList &previousDefaults) const;
    static QString mimePackageText(const Extensions &extensions);
    // A program path as the desktop entry's Exec key needs it: quoted when it
    // holds a character the key reserves, with "%" doubled, and its
    // backslashes and line breaks escaped as a string value's are.
    static QString execArgument(const QString &path);
    // What the Exec key starts the program with: its path as above, after
    // "env" when the path holds a "%" (GLib looks the program up by the
    // path as written, "%%" and all, and finds nothing). Empty when no
    // entry can start it: a path with a "%" and a "=", which env would
    // take for a variable.
    static QString execCommand(const QString &path);
    // The words of an Exec value as written in the file, as a reader of
    // the desktop entry takes them: string escapes undone, cut at blanks
    // outside double quotes, escapes inside quotes undone, "%%" made "%";
    // field codes ("%f") stay as they are. False when the value breaks the
    // quoting rules.
    static bool execWords(const QString &value, QStringList *words);

private:
    QString m_program;
};
