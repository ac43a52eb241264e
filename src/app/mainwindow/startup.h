#pragma once

#include <QStringList>

class frmEditor;
class FormSplash;

namespace Startup {

// Starts the program from its arguments (without the program's own name):
// the quick preset runner, the Run Csound dialog alone, a hand-over to a
// running editor, or the editor itself. Returns the process exit code.
int Main(const QStringList &arguments);

// The command line the program was started with, as one text.
const QString &CommandLineText();
void SetCommandLineText(const QString &text);

// The splash window while the editor starts; null when none is shown.
FormSplash *Splash();
void SetSplash(FormSplash *splash);

} // namespace Startup
