/*
 * Backs the Run Csound dialog with three steps. open fills the orchestra and score fields from the
 * host's document and reads the stored options; prepare turns a flags line into a program, an
 * argument list and a start folder; remember stores the options and the line once Csound has
 * started. Companion lookups show their failure through the host's message presenter but still
 * return whatever was found. startFailure turns a shell start result into the text shown to the
 * user.
 */
#include "core/presets/runcsoundmodel.h"

#include "core/document/companions.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/presets/macroexpander.h"
#include "core/presets/presethost.h"
#include "core/presets/presetrunner.h"
#include "core/settings/settings.h"
#include "core/system/messagekind.h"
#include "core/system/pathparts.h"
#include "core/system/shellexec.h"

RunCsoundModel::RunCsoundModel(const PresetHost &host) : m_host(host) {}

QString RunCsoundModel::findCompanion(DocTypes::DocumentType type) const
{
    QString failure;
    const QString found = Companions::findCompanionFile(*m_host.document, type, true, true, {}, &failure);
    // A non-empty failure text is shown as a critical message, yet found is still returned, and it
    // may be empty.
    if (!failure.isEmpty())
        Platform::ask(m_host.messagePresenter, failure, Platform::MessageIcon::Critical);
    return found;
}

void RunCsoundModel::open()
{
    // Both fields are cleared first, so a document without a path, or of another type, leaves them
    // empty instead of keeping values from an earlier open.
    orchestra.clear();
    score.clear();
    const Document *doc = m_host.document.data();
    const QString path = doc ? doc->path() : QString();
    if (!path.isEmpty()) {
        switch (doc->type()) {
        case DocTypes::TypeOrchestra:
            orchestra = path;
            score = findCompanion(DocTypes::TypeScore);
            break;
        case DocTypes::TypeScore:
            orchestra = findCompanion(DocTypes::TypeOrchestra);
            score = path;
            break;
        // A unified or plain text document goes into the orchestra field alone; the score stays
        // empty, so arguments adds just one file.
        case DocTypes::TypeUnified:
        case DocTypes::TypeText:
            orchestra = path;
            break;
        default:
            break;
        }
    }
    recentLines = Settings::readList(SettingList::RecentCommandLines);
    useCsound2 = Settings::readBool(SettingKey::ManualCsound2);
    saveFirst = Settings::readBool(SettingKey::ManualSaveFirst);
    documentFolder = Settings::readBool(SettingKey::ManualInitialFolder);
}

bool RunCsoundModel::arguments(const QString &flagsLine, const QString &orchestraField, const QString &scoreField,
                               QStringList &out) const
{
    MacroExpander expander(m_host);
    QString shown;
    // A macro that gave nothing ends the build here, after the expander has reported it, so
    // prepare returns false and nothing is started.
    if (!expander.expandArguments(flagsLine, false, out, shown))
        return false;
    // Each field is trimmed and unquoted before use. For example, a field holding a double-quoted
    // "a b.csd" with blanks around it becomes the single argument a b.csd.
    for (const QString &field : {orchestraField, scoreField}) {
        const QString file = PresetRunner::unquoted(field.trimmed());
        // This check comes after unquoting, so a field of only blanks, or of quotes around blanks,
        // adds no empty argument.
        if (!file.trimmed().isEmpty())
            out << file;
    }
    return true;
}

QString RunCsoundModel::startFolder(bool documentFolder, const QString &documentPath, const QString &program)
{
    // With documentFolder set and a document without a path, from is empty and the result is
    // empty, meaning the current folder; there is no fallback to the program's folder.
    const QString from = documentFolder ? documentPath : program;
    if (from.isEmpty())
        return QString();
    return PathParts::folder(from);
}

bool RunCsoundModel::prepare(const QString &flagsLine, Run &run) const
{
    // run is reset first, so a false return never leaves values from an earlier call.
    run = Run();
    if (!arguments(flagsLine, orchestra, score, run.arguments))
        return false;
    // The tool path is taken as it is: an unset one leaves program empty, as Run describes.
    run.program = useCsound2 ? m_host.tools.csound2 : m_host.tools.csound;
    const QString documentPath = m_host.document ? m_host.document->path() : QString();
    run.folder = startFolder(documentFolder, documentPath, run.program);
    return true;
}

void RunCsoundModel::remember(const QString &flagsLine) const
{
    Settings::writeBool(SettingKey::ManualCsound2, useCsound2);
    Settings::writeBool(SettingKey::ManualSaveFirst, saveFirst);
    Settings::writeBool(SettingKey::ManualInitialFolder, documentFolder);
    if (!flagsLine.isEmpty())
        Settings::pushToList(SettingList::RecentCommandLines, flagsLine);
}

QString RunCsoundModel::startFailure(const QString &program, const Shell::StartResult &result)
{
    using Failure = Shell::StartResult::Failure;
    QString why;
    switch (result.failure) {
    case Failure::FileNotFound:
        why = QStringLiteral("The program was not found.");
        break;
    case Failure::FolderNotFound:
        why = QStringLiteral("Its folder, or the folder to start in, was not found.");
        break;
    case Failure::CannotRun:
        why = QStringLiteral("The program could not be run.");
        break;
    case Failure::HandlerFailed:
        why = Shell::handlerFailureText(QStringLiteral("It"), result);
        break;
    // Any failure kind not listed above gets the generic reason.
    default:
        why = QStringLiteral("Nothing can run it.");
        break;
    }
    // For program /usr/bin/csound and FileNotFound, the result reads: Cannot start Csound
    // (/usr/bin/csound). The program was not found.
    return QStringLiteral("Cannot start Csound (") + program + QStringLiteral("). ") + why;
}
