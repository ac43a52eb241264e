#pragma once
// Saves that are killed part way. A child process saves with a limit on the
// length of the files it may write, and the system kills it (SIGXFSZ) as it
// writes the first byte beyond the limit: the same as a kill -9 at exactly
// that moment, with no chance to clean up.

#include "core/document/filesaving.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace InterruptedSave {

// A save of the document's own file: the file at path is the one it was
// read from (as the program's saves of a document say), so it is written
// as it is, in place where a rename would change it.
inline bool saveOwn(const QString &path, QByteArrayView bytes, QString &error)
{
    FileSaving::Check check;
    check.expected = FileSaving::identityOf(path);
    return FileSaving::writeBytes(path, bytes, error, check.expected.known ? &check : nullptr);
}

inline bool saveOwnWith(const QString &path, const std::function<bool(QIODevice &, QString &)> &write, QString &error)
{
    FileSaving::Check check;
    check.expected = FileSaving::identityOf(path);
    return FileSaving::writeFile(path, write, error, check.expected.known ? &check : nullptr);
}

// Saves bytes to path in a child that may write no file beyond limit bytes;
// true when the limit killed it.
inline bool saveKilledAt(const QString &path, const QByteArray &bytes, qint64 limit)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const struct rlimit size {rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        QString error;
        saveOwn(path, bytes, error);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

} // namespace InterruptedSave
