#pragma once

#include <QStringList>

class MainWindow;
class SplashScreen;

namespace Startup {

// Starts the program from its arguments (without the program's own name):
// the quick preset runner, the Run Csound dialog alone, a hand-over to a
// running editor, or the editor itself. Returns the process exit code.
int main(const QStringList &arguments);

// The command line the program was started with, as one text.
const QString &commandLineText();
void setCommandLineText(const QString &text);

// The splash window while the editor starts; null when none is shown.
SplashScreen *splash();
void setSplash(SplashScreen *splash);

} // namespace Startup
