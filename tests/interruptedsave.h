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
        FileSaving::writeBytes(path, bytes, error);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

} // namespace InterruptedSave
