#pragma once
#include "core/settings/settingsschema.h"
#include "core/system/messagekind.h"
#include "core/system/shellexec.h"

#include <QString>
#include <QStringList>

struct PresetHost;

// runs presets by name: prepares the main window and the document, expands
// the macros, shows the command in the status line, asks when
// "ConfirmPresets" is on and starts the program with an argument list,
// never through a shell. A preset with a second action waits for its first
// program and then starts the second one.
class PresetRunner
{
public:
    explicit PresetRunner(const PresetHost &host);

    void runPreset(const QString &name, bool confirm, bool editOnly);
    void runSecondAction(const QString &name, bool confirm);

    // Whether a preset waits for its first program: the program then still
    // handles the events that are not the user's, and must act on nothing
    // that would change the document the second action is for.
    static bool isWaiting();

    // A command as it is started: the expanded command without the double
    // quotes the expansion may have put around it.
    static QString unquoted(const QString &command);

    // The folder the first action starts in when its "Folder" is empty.
    static QString commandFolder(const QString &command);

    // Whether a command, as written (before its macros are expanded), is
    // one file macro ("$DOCUMENT$", "$ORCHESTRA$" ...): it names a document
    // to open, never a program to run.
    static bool namesDocument(const QString &command);

private:
    // Starts the program and waits for it to end. False, with the reason in
    // why, when it could not be started.
    bool startAndWait(const QString &verb, const QString &command, const QStringList &arguments,
                      const QString &folder, Shell::Show window, QString &why);
    // Hands a program or document to the desktop; a failed start is
    // reported, also one the desktop's handler tells later.
    // verb: "open" for a document, empty for a program (Shell::shellExec).
    void shellStart(const QString &name, const QString &verb, const QString &program,
                    const QStringList &arguments, const QString &folder, Shell::Show window);
    // One action of a preset (first or second): its command, parameters and
    // folder expanded, its window state read; shows the line in the status.
    struct Action {
        QString written; // the command as stored, before its macros are expanded
        QString command;
        QStringList arguments;
        QString shownParameters;
        QString folder;
        Shell::Show window = Shell::Show::Normal;
    };
    bool expandAction(const QString &name, PresetKey commandKey, PresetKey argsKey, PresetKey folderKey,
                      PresetKey windowKey, const QString &statusSeparator, bool confirm, Action &out);
    // "Cannot execute preset NAME." and, when known, why, shown through the
    // presenter.
    static void reportCannotExecute(const Platform::MessagePresenter &presenter, const QString &name,
                                    const QString &why);
    // Why a start failed; empty when unknown.
    static QString failureReason(const Shell::StartResult &result, const QString &program, const QString &folder);
    bool mainWindowActive() const;
    void setStatus(const QString &text);

    const PresetHost &m_host;
};
