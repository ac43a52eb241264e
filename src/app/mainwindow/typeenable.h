#pragma once

#include <QList>

#include "app/commands/commandid.h"
#include "core/document/doctypes.h"

// Which commands fit which document type.
namespace TypeEnable {

// The commands the type decides.
QList<CommandId> commands();
// Whether the command is enabled for the type (other text, orchestra, score
// or unified). For any other type only the macro and include commands are
// decided (enabled); *decided is false for the rest.
bool enabled(CommandId command, DocTypes::DocumentType type, bool *decided = nullptr);

} // namespace TypeEnable
