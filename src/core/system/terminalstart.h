#pragma once

#include "core/system/shellexec.h"

#include <QString>
#include <QStringList>

namespace Shell {

// What the console shows before a program whose terminal ended with a
// failure before it could run it: how the terminal ended, that the program
// runs in the console instead, and what the terminal wrote (said).
QString terminalFailureNote(const QString &terminal, int exitCode, bool crashed, const QString &said,
                            const QString &program);

// Starts the planned program (plan.inTerminal) inside its terminal without
// waiting for it, and watches the terminal until the program has started in
// it. A terminal that ends with a failure before that has not run it (it
// could not open its window, say): the program is then started on our
// console, whose window shows first what the terminal said, and failed is
// called when it cannot be started there either. The terminal, and what
// runs in it, go on when Kantrel ends. False when the terminal could not be
// started at all.
bool startInTerminal(const ShellExecPlan &plan, const QStringList &arguments, Show show,
                     const FailureHandler &failed);

// Whether a terminal so started has neither ended nor started its program:
// a mode that ends once its own window has closed waits for it, so that a
// terminal that fails is still told, however long it took.
bool terminalStartsPending();

} // namespace Shell
