#pragma once

#include <QString>
#include <QStringList>

// How the program was asked to start. A switch counts only as the first
// argument: "/p" (quick preset runner) and "/r" (Run Csound only) take the
// remaining arguments as the path; "/i" alone starts a new editor instance
// with no document. Any other arguments, joined by blanks, are one path, so a
// path that happens to contain "/p " is still a path.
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
    // RunOnly: the path that remains, blanks trimmed.
    QString text;

    static CommandLine parse(const QStringList &arguments);
    // The command line as one text, as handed to a running instance.
    static QString join(const QStringList &arguments);
};
