#pragma once

#include <QString>
#include <QStringList>

// How the program was asked to start. A switch counts only as the first
// argument: "/p" (quick preset runner) and "/r" (Run Csound only) take the
// remaining arguments as the path (none: an empty path); "/i" alone starts a new editor instance
// with no document. Any other arguments, joined by blanks, are one path, so a
// path that happens to contain "/p " is still a path. A relative path is made
// absolute against the folder the program was started in, so that it names
// the same file in the title, the recent-files list and a hand-over to an
// editor that runs elsewhere. A path that names an existing file is taken
// exactly as given; only one that does not loses the double quotes around
// it, and after "/p" or "/r" the blanks around it.
struct CommandLine
{
    enum Mode {
        Editor,       // open Path, or the start-up choice when Path is empty
        NewInstance,  // exactly "/i"
        QuickPreset,  // "/p" followed by the path
        RunOnly,      // "/r" followed by the path
    };

    Mode mode = Editor;
    // For Editor: the whole command line (it is the path). For QuickPreset and
    // RunOnly: the path that remains. Either made absolute.
    QString text;

    // folder: where the program was started; a null text means the current folder.
    static CommandLine parse(const QStringList &arguments, const QString &folder = QString());
    // A path that does not begin with "/", without the quotes around it,
    // joined to folder and cleaned of "." and ".." parts; an absolute or
    // empty path unchanged.
    static QString absolutePath(const QString &path, const QString &folder);
    // The command line as one text, as handed to a running instance.
    static QString join(const QStringList &arguments);
};
