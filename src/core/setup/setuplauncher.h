#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The setup program's first step: it asks whether to install, then starts
// the installer on setup.inf in the current folder and does not wait for it.
// The questions and the error are asked through SetupLauncher::Prompts, so
// the program shows them as message boxes.
class SetupLauncher
{
public:
    // Exit codes of the setup program.
    enum ExitCode : int {
        InstallerStarted = 0,
        StartFailed = 1,        // the error was shown and acknowledged
        Declined = 7,           // the user answered No
    };

    class Prompts
    {
    public:
        virtual ~Prompts() = default;
        // "This will install Kantrel. Do you wish to continue?"; true for Yes.
        virtual bool confirmInstall() = 0;
        // Tells the user the installer could not be started.
        virtual void reportStartFailure() = 0;
    };

    // Starts program with arguments, detached; false when it could not start.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    // installer is the program started with installerArguments(); starter
    // defaults to a detached QProcess start.
    SetupLauncher(const QString &installer, Prompts &prompts, Starter starter = {});

    // "DefaultInstall 132 " then the folder then "/setup.inf", whole and
    // without quotes, whatever the folder holds and however long it is.
    static QString parameterText(const QString &folder);
    // The installer's command line for that folder: the install switch and
    // the parameter text as one argument.
    static QStringList installerArguments(const QString &folder);
    // The switch that makes the setup program the installer.
    static QString installSwitch() { return QStringLiteral("--install"); }

    // Asks, then starts the installer on setup.inf in folder (the program
    // passes its current folder); the setup program's exit code.
    int run(const QString &folder);

private:
    QString m_installer;
    Prompts &m_prompts;
    Starter m_starter;
};
