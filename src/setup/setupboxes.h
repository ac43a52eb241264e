#pragma once

#include "core/setup/setuplauncher.h"
#include "core/setup/setupinstaller.h"

// The setup program's message boxes. They have no owner window: setup has
// no window of its own.
class SetupBoxes : public SetupLauncher::Prompts
{
public:
    bool confirmInstall() override;
    void reportStartFailure() override;

    // Tells the user how the installation went; the installer's exit code
    // (0 when everything was installed).
    static int showReport(const SetupInstaller::Report &report);
};
