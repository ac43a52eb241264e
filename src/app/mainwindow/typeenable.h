#pragma once

#include <QList>

#include "app/mainwindow/commandid.h"

// Which commands fit which document type.
namespace typeEnable {

// The commands the type decides.
QList<CommandId> commands();
// Whether the command is enabled for the type (0 other text, 1 orchestra,
// 2 score, 3 unified). For another code only the macro and include commands
// are decided (enabled); *decided is false for the rest.
bool enabled(CommandId command, int type, bool *decided = nullptr);

} // namespace typeEnable
