#pragma once

#include <QStringList>

namespace Startup {

// Starts the program from its arguments (without the program's own name):
// the quick preset runner, the Run Csound dialog alone, a hand-over to a
// running editor, or the editor itself. Returns the process exit code.
int main(const QStringList &arguments);

} // namespace Startup
