#pragma once

#include "core/system/filenames.h"

#include <QByteArray>
#include <QList>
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
    // The first name on that path (of a folder or of the file itself)
    // whose bytes on the command line are not valid UTF-8, as decoded; empty
    // when every name reads well. The decoded path does not lead back to
    // those bytes: it names no file, or another one whose name reads the same.
    // Known only to the parse of the bytes.
    FileNames::UnreadableName unreadable;

    // folder: where the program was started; a null text means the current folder.
    static CommandLine parse(const QStringList &arguments, const QString &folder = QString());
    // The same of the arguments as the system hands them over, bytes that
    // are decoded as file names are; folder: the bytes of the folder the
    // program was started in, null for the current folder. Also finds the
    // path's unreadable name, from its bytes.
    static CommandLine parse(const QList<QByteArray> &arguments, const QByteArray &folder = QByteArray());
    // A path that does not begin with "/", without the quotes around it,
    // joined to folder and cleaned of "." and ".." parts; an absolute or
    // empty path unchanged.
    static QString absolutePath(const QString &path, const QString &folder);
    // The command line as one text, as handed to a running instance.
    static QString join(const QStringList &arguments);

    // The editor's command line as one text, as the editor takes it at its
    // own start and as a second start hands it over: the text alone, or,
    // when a name on the path cannot be read, the text followed by a NUL,
    // "file" or "folder", another NUL and that name. No path holds a NUL, so
    // the form is never taken for one: an editor that opens it as a path
    // refuses it for the NUL.
    QString editorText() const;
    // The command line of that text: the path and the name on it that
    // cannot be read. A text that holds a NUL in any other form is kept
    // whole, as no path.
    static CommandLine fromEditorText(const QString &text);
};
