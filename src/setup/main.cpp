// The setup program. Started without arguments it asks whether to install
// and starts itself as the installer on setup.inf in the current folder;
// started with the install switch and a parameter text it is that installer.
#include "core/setup/setupinstaller.h"
#include "core/setup/setuplauncher.h"
#include "core/setup/userfolders.h"
#include "setup/setupboxes.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == SetupLauncher::installSwitch()) {
        const SetupInstaller installer(UserFolders::fromEnvironment());
        return SetupBoxes::showReport(installer.install(arguments.at(2)));
    }
    SetupBoxes boxes;
    SetupLauncher launcher(QCoreApplication::applicationFilePath(), boxes);
    return launcher.run(QDir::currentPath());
}
