/*
 * Asks through Prompts, then starts the installer detached with the install switch and the
 * parameter text; run() returns the exit code of each outcome.
 */
#include "core/setup/setuplauncher.h"
#include "core/system/shellexec.h"

SetupLauncher::SetupLauncher(const QString &installer, Prompts &prompts, Starter starter)
    : m_installer(installer), m_prompts(prompts), m_starter(std::move(starter))
{
    // An empty Starter falls back to Shell::startDetached.
    if (!m_starter) {
        m_starter = [](const QString &program, const QStringList &arguments) {
            return Shell::startDetached(program, arguments);
        };
    }
}

QString SetupLauncher::parameterText(const QString &folder)
{
    // No quoting is needed, because parseParameters takes everything after the second blank as the
    // path, blanks included.
    return QStringLiteral("DefaultInstall 132 ") + folder + QStringLiteral("/setup.inf");
}

QStringList SetupLauncher::installerArguments(const QString &folder)
{
    return {installSwitch(), parameterText(folder)};
}

int SetupLauncher::run(const QString &folder)
{
    if (!m_prompts.confirmInstall())
        return Declined;
    if (m_starter(m_installer, installerArguments(folder)))
        return InstallerStarted;
    m_prompts.reportStartFailure();
    return StartFailed;
}
