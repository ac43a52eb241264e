#pragma once
#include "core/document/document.h"
#include "core/system/messagekind.h"
#include "core/system/shellexec.h"
#include "core/system/toolpaths.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// What running presets needs of the main window and of the desktop. The
// main window, or a mode that runs presets without it, owns one and hands it
// to each run; tests put their own functions in.
// A missing function means "not available": no main window is active,
// nothing is selected, no dialog answers; without messagePresenter the messages
// go to the standard error (Platform::ask).
struct PresetHost
{
    // The open document: its path, type and modified flag. Without one the
    // presets see an untitled, unmodified text document.
    QPointer<Document> document;
    // The outside tools' paths as last read from the settings.
    ToolPaths tools;
    // The main window is the active window.
    std::function<bool()> mainWindowActive;
    std::function<void()> minimizeMainWindow;
    // Saves the document to its own path.
    std::function<void()> saveDocument;
    std::function<void(const QString &)> setStatusText;
    // The message boxes of a run: its warnings and its questions.
    Platform::MessagePresenter messagePresenter;
    // The common error report, for a run that cannot go on because the
    // preset's record does not read as it must (a type mismatch); without
    // it the description goes to messagePresenter as an error.
    std::function<void(const QString &description)> reportError;
    // The main window editor's selected text and its whole text, whatever
    // window is active.
    std::function<QString()> selectedText;
    std::function<QString()> wholeText;
    std::function<void(const QString &)> setClipboardText;
    // Shift held while a macro is expanded.
    std::function<bool()> shiftHeld;
    // A process environment variable (empty when it is not set).
    std::function<QString(const QString &)> environment;
    // The confirmation dialogs of file macros: the Open dialog (initial
    // folder, filter pairs separated by NUL, title, 1-based filter index,
    // proposed name) and the save dialog (initial folder, proposed name,
    // title). Both give the chosen path or the empty text.
    std::function<QString(const QString &, const QString &, const QString &, int, const QString &)> openDialog;
    std::function<QString(const QString &, const QString &, const QString &)> saveDialog;
    // The Preferences dialog, shown modally; the preset editor opened on a
    // preset. Either may be missing while those windows do not exist.
    std::function<void()> showPreferences;
    std::function<void(const QString &)> openPresetEditor;
    // Hands a program or document with its argument list to the desktop
    // (verb, file, arguments, folder, window state, what to do when it
    // fails), as Shell::shellExec does.
    std::function<Shell::StartResult(const QString &, const QString &, const QStringList &, const QString &,
                                     Shell::Show, const Shell::FailureHandler &)>
        shellExec;

    // A host with the services that need no window (clipboard, environment,
    // shell) and no main window.
    static PresetHost desktop();
};
