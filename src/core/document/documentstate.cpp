/*
 * Defines the open document's shared state, starting as an untitled, unmodified PC text of the
 * other-text type.
 */
#include "core/document/documentstate.h"

namespace CurrentDocument {
QString CurrentFile;
quint8 CurrentType = 0;
int CurrentPlatform = 0;
bool Modified = false;
bool Busy = false;
}
