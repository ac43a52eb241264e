#pragma once
// What a test needs of the machine beyond the build: csound and its manual,
// a sound server, the other programs scripts/install-deps.sh installs. On a
// developer's machine a test whose need is missing is skipped with the
// reason. Under CI (the environment variable CI set to true) nothing may be
// missing: the test fails and says what was, so a machine without csound or
// a sound server cannot pass by skipping.

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QtTest>

namespace Needs {

inline bool underCi()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1" || ci == "yes";
}

// Empty when the program (a name on the PATH, or an absolute path) can be
// started; otherwise why not.
inline QString program(const QString &name)
{
    if (!QStandardPaths::findExecutable(name).isEmpty())
        return QString();
    return QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)").arg(name);
}

inline QString csound() { return program(QStringLiteral("csound")); }

// Empty when the path exists; otherwise that the package holding it is not installed.
inline QString installed(const QString &path, const QString &package)
{
    if (QFileInfo::exists(path))
        return QString();
    return QStringLiteral("%1 is not installed (no %2; scripts/install-deps.sh installs it)").arg(package, path);
}

// The message a missing need leaves in the test's output.
inline QByteArray report(const QString &missing)
{
    if (underCi())
        return QStringLiteral("CI runs every test, and this one cannot run: %1").arg(missing).toLocal8Bit();
    return missing.toLocal8Bit();
}

} // namespace Needs

// Goes on when `missing` (a need's answer) is empty; otherwise ends the test
// function: skipped on a developer's machine, failed under CI. Use it in the
// test function itself, not in a helper it calls, so that it ends the test.
#define KANTREL_NEED(missing)                                                                                          \
    do {                                                                                                               \
        const QString kantrelMissing_ = (missing);                                                                     \
        if (!kantrelMissing_.isEmpty()) {                                                                              \
            if (Needs::underCi())                                                                                      \
                QFAIL(Needs::report(kantrelMissing_).constData());                                                     \
            QSKIP(Needs::report(kantrelMissing_).constData());                                                         \
        }                                                                                                              \
    } while (false)
