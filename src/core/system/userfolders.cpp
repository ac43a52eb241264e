/*
 * Resolves each Show folders item to a path: environment variables for the Csound data folders,
 * the part before the last slash for tool and document paths, and the context for backup and
 * program folders.
 */
#include "core/system/userfolders.h"

#include <QStandardPaths>

namespace UserFolders {

namespace {

QString folderOfPath(const QString &path)
{
    // "/usr/bin/csound" gives "/usr/bin", "/csound" gives "/", and a path without a slash gives
    // empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// The folder of a tool: a bare program name is looked up in PATH.
QString folderOfTool(const QString &path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('/')))
        return folderOfPath(path);
    return folderOfPath(QStandardPaths::findExecutable(path));
}

} // namespace

QString folder(Folder which, const Context &context)
{
    switch (which) {
    case SoundFolder:
        return qEnvironmentVariable("SFDIR");
    case SampleFolder:
        return qEnvironmentVariable("SSDIR");
    case AnalysisFolder:
        return qEnvironmentVariable("SADIR");
    case IncludeFolder:
        return qEnvironmentVariable("INCDIR");
    case CsoundFolder:
        return folderOfTool(context.csoundPath);
    case Csound2Folder:
        return folderOfTool(context.csound2Path);
    case DocumentFolder:
        return folderOfPath(context.documentPath);
    case BackupFolder:
        // A stored empty value is returned as it is; only a missing key falls back to the program
        // folder.
        return context.backupFolder ? *context.backupFolder : context.programFolder;
    case ProgramFolder:
        return context.programFolder;
    }
    return QString();
}

} // namespace UserFolders
