#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace Startup {

// Starts the program from its arguments as the system hands them over
// (bytes, without the program's own name): the quick preset runner, the Run
// Csound dialog alone, a hand-over to a running editor, or the editor
// itself. Returns the process exit code.
int run(const QList<QByteArray> &arguments);
// The same from arguments that are text.
int main(const QStringList &arguments);

} // namespace Startup
