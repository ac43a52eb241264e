#pragma once

#include "core/document/doctypes.h"
#include "core/system/shellexec.h"

#include <QString>
#include <QStringList>

struct PresetHost;

// What the Run Csound dialog works with: the orchestra and score fields
// filled from the document, the recent flags lines and the stored options
// when it opens; the Csound program, its argument list and start folder when
// it runs; and the options and the flags line stored once Csound started.
class RunCsoundModel
{
public:
    // The document, the tool paths and the macro expansion come from the host.
    explicit RunCsoundModel(const PresetHost &host);

    // The fields as the dialog opens: the document and its companion
    // (an orchestra's score, a score's orchestra; found without asking,
    // similar names accepted) by the document's type, the recent flags
    // lines (newest first) and the options.
    QString orchestra;
    QString score;
    QStringList recentLines;
    bool useCsound2 = false;
    bool saveFirst = false;
    bool documentFolder = true; // start in the document's folder, else Csound's
    void open();

    // A run as it is started.
    struct Run
    {
        QString program;       // empty: no Csound program is set
        QStringList arguments; // the flags, then the orchestra and the score
        QString folder;        // empty: the current folder
    };
    // The run for the flags line as typed. False when a macro of the line
    // gave nothing (the expansion has said so): nothing is to be started.
    bool prepare(const QString &flagsLine, Run &run) const;

    // The argument list: the words of the flags line (double quotes group
    // words), each with its macros expanded on its own so a value with
    // blanks stays one argument, then the orchestra and the score fields as
    // one argument each when they hold more than blanks (double quotes
    // around a field are taken off). False when a macro gave nothing.
    bool arguments(const QString &flagsLine, const QString &orchestraField, const QString &scoreField,
                   QStringList &out) const;
    // Where Csound starts: the folder of the document's path, or of the
    // program; empty when the path has no folder.
    static QString startFolder(bool documentFolder, const QString &documentPath, const QString &program);

    // After Csound started: the options and, first in the recent lines,
    // the flags line as typed (an empty line is not stored).
    void remember(const QString &flagsLine) const;

    // The message for a Csound program that could not be started, with the
    // reason the desktop gave: for a document whose handler gave up, the
    // handler and how it ended, in the words the presets use.
    static QString startFailure(const QString &program, const Shell::StartResult &result);

private:
    // The document's companion of that type, found without asking.
    QString findCompanion(DocTypes::DocumentType type) const;

    const PresetHost &m_host;
};
