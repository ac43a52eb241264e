/*
 * Turns the launcher's parameter text into an install. install() parses the text, loads setup.inf
 * and builds an InstallPlan, and refuses before anything is written when any of those steps fails;
 * otherwise it passes the plan to carryOut(). carryOut() copies the plan's files, then writes the
 * menu entries whose programs were installed or kept, and last rewrites the record of SHA-256
 * digests that tells a later run which files the user has changed. Every write, the record's
 * included, goes through writeThroughTemporary().
 */
#include "core/setup/setupinstaller.h"

#include "core/setup/inffile.h"
#include "core/setup/installplan.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Splits at the first two blanks only, so the path keeps any blanks of its own: "Main 0 /tmp/my
// setup.inf" gives first 4, second 6, section "Main", mode 0 and path "/tmp/my setup.inf". request
// is left untouched on failure.
bool SetupInstaller::parseParameters(const QString &text, Request *request, QString *error)
{
    const qsizetype first = text.indexOf(QLatin1Char(' '));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(' '), first + 1);
    bool numeric = false;
    Request parsed;
    // Needs a second blank and at least one character between the two blanks; with fewer than two
    // blanks, or two side by side, parsed stays empty and the check below refuses it.
    if (second > first + 1) {
        parsed.section = text.left(first);
        parsed.mode = text.mid(first + 1, second - first - 1).toInt(&numeric);
        parsed.infPath = text.mid(second + 1);
    }
    if (parsed.section.isEmpty() || !numeric || !QDir::isAbsolutePath(parsed.infPath)) {
        if (error)
            *error = QStringLiteral("Setup was started with \"%1\"; it needs an install section, a mode "
                                    "number and the full path of setup.inf.").arg(text);
        return false;
    }
    *request = parsed;
    return true;
}

SetupInstaller::Report SetupInstaller::install(const QString &parameterText) const
{
    Report report;
    Request request;
    InfFile inf;
    InstallPlan plan;
    QString message;
    // The || chain stops at the first failing step, so message holds only that step's reason; the
    // plan takes its source files from setup.inf's own folder.
    if (!parseParameters(parameterText, &request, &message) || !inf.load(request.infPath, &message)
        || !plan.build(inf, request.section, QFileInfo(request.infPath).absolutePath(), m_folders, &message)) {
        report.refused = true;
        report.message = message;
        return report;
    }
    return carryOut(plan, recordPath(m_folders));
}

QString SetupInstaller::recordPath(const UserFolders &folders)
{
    return folders.data + QStringLiteral("/kantrel/setup-record.txt");
}

QString SetupInstaller::keptText(const QStringList &kept)
{
    return QStringLiteral("You changed these files since setup installed them; they are kept as you left them, and "
                          "the new version of each is beside it, with \".new\" added to its name:\n")
        + kept.join(QLatin1Char('\n'));
}

namespace {

// The record: a line per file, "SHA-256 in hex", two blanks, the full path.
using Record = QHash<QString, QByteArray>;

// A missing record, or an empty path, gives an empty record, so every file counts as unrecorded
// and is replaced.
Record readRecord(const QString &path)
{
    Record record;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return record;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().chopped(1);
        const qsizetype gap = line.indexOf("  ");
        // A line with no double blank, or one that starts with it, is skipped; a later line for
        // the same path replaces the earlier one.
        if (gap > 0)
            record.insert(QFile::decodeName(line.mid(gap + 2)), line.left(gap));
    }
    return record;
}

// The file's SHA-256 in hex; empty when it cannot be read.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// Why a program the menu entry runs is not setup's: what stands at its
// name, when the user put it there.
QString notInstalledReason(const QString &program, bool users)
{
    // users is true when carryOut() left the user's changed program alone; a symbolic link
    // standing at that name is told apart from an edited file.
    const QFileInfo info(program);
    if (users && info.isSymLink())
        return QStringLiteral("%1 is a link to %2, put there since setup installed the program; setup leaves it as "
                              "it is.")
            .arg(program, info.symLinkTarget());
    if (users)
        return QStringLiteral("%1 was changed since setup installed it; setup leaves it as it is.").arg(program);
    return QStringLiteral("%1 was not installed.").arg(program);
}

} // namespace

SetupInstaller::Report SetupInstaller::carryOut(const InstallPlan &plan, const QString &recordPath)
{
    Report report;
    QString reason;
    const Record before = readRecord(recordPath);
    // before is only read; after takes a new digest only for a file written under its own name, so
    // a file kept with a ".new" beside it keeps the digest it was changed from.
    Record after = before;
    // The user's changed files left as they are, the release bringing
    // the version they were changed from.
    QStringList leftAlone;
    for (const InstallPlan::FileCopy &copy : plan.copies()) {
        QFile input(copy.source);
        if (!input.open(QIODevice::ReadOnly)) {
            report.failures << copy.destination + QStringLiteral(": ") + input.errorString();
            continue;
        }
        const QByteArray fresh = digestOf(copy.source);
        const QByteArray written = before.value(copy.destination);
        // An unrecorded file is never hashed: present stays empty and the copy replaces it, as it
        // does a recorded file that is gone or cannot be read.
        const QByteArray present = written.isEmpty() ? QByteArray() : digestOf(copy.destination);
        QString destination = copy.destination;
        // With recorded digest W, present digest P and release digest F: a P equal to W
        // (untouched) or to F (already current) is overwritten; any other P means the user changed
        // the file.
        if (!present.isEmpty() && present != written && present != fresh) {
            // Changed since setup wrote it: the user's. A new version goes
            // beside it; the record keeps what it was changed from.
            if (fresh == written) {
                // The release equals the version the user changed from, so nothing is written, not
                // even a ".new"; the name is remembered so a menu entry for it can say why it was
                // skipped.
                leftAlone << copy.destination;
                continue;
            }
            report.kept << copy.destination;
            destination += QStringLiteral(".new");
        }
        if (!writeThroughTemporary(input, input.permissions(), destination, &reason)) {
            report.failures << destination + QStringLiteral(": ") + reason;
            continue;
        }
        report.installed << destination;
        if (destination == copy.destination)
            after.insert(copy.destination, fresh);
    }
    for (const InstallPlan::DesktopEntry &entry : plan.desktopEntries()) {
        // A program that was neither written nor kept, because its copy failed or it was left
        // alone, gets a failure with a reason instead of a menu entry.
        if (!report.installed.contains(entry.program) && !report.kept.contains(entry.program)) {
            report.failures << entry.path + QStringLiteral(": not written, because ")
                                   + notInstalledReason(entry.program, leftAlone.contains(entry.program));
            continue;
        }
        QByteArray content = entry.content;
        QBuffer input(&content);
        input.open(QIODevice::ReadOnly);
        const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (writeThroughTemporary(input, readable, entry.path, &reason))
            report.installed << entry.path;
        else
            report.failures << entry.path + QStringLiteral(": ") + reason;
    }
    // Skipped when no digest changed, for example a run that wrote only ".new" files, and when no
    // record path was given.
    if (!recordPath.isEmpty() && after != before) {
        QByteArray text;
        QStringList paths = after.keys();
        paths.sort();
        for (const QString &path : paths)
            text += after.value(path) + "  " + QFile::encodeName(path) + '\n';
        QBuffer input(&text);
        input.open(QIODevice::ReadOnly);
        if (!writeThroughTemporary(input, QFileDevice::ReadOwner | QFileDevice::WriteOwner, recordPath, &reason))
            report.failures << recordPath + QStringLiteral(": ") + reason;
    }
    return report;
}

bool SetupInstaller::writeThroughTemporary(QIODevice &input, QFileDevice::Permissions permissions,
                                           const QString &destination, QString *error)
{
    const QFileInfo target(destination);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    // The temporary sits in the destination's own folder, hidden by the leading dot, so the rename
    // stays on one file system; for "/x/app" it is "/x/.app.setup-" plus six random characters.
    QTemporaryFile temporary(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".setup-XXXXXX"));
    if (!temporary.open()) {
        *error = temporary.errorString();
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const qint64 got = input.read(buffer, sizeof buffer);
        if (got < 0) {
            *error = input.errorString();
            return false;
        }
        if (got == 0)
            break;
        if (temporary.write(buffer, got) != got) {
            *error = temporary.errorString();
            return false;
        }
    }
    // flush() empties Qt's buffer before fsync() pushes the data to disk, so the content is stored
    // before it takes the real name.
    if (!temporary.flush() || ::fsync(temporary.handle()) != 0) {
        *error = temporary.errorString();
        return false;
    }
    // Set before the rename, so the destination never appears with the temporary's owner-only
    // permissions.
    if (!temporary.setPermissions(permissions)) {
        *error = temporary.errorString();
        return false;
    }
    temporary.close();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(destination).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Switched off once the file bears the real name, so that destroying the temporary does not
    // try to remove it.
    temporary.setAutoRemove(false);
    return true;
}
