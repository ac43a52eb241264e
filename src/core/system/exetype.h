#pragma once

#include <QString>

namespace Code {

// The kind of program the file is, read from its first bytes:
// "ELF 64-bit" / "ELF 32-bit" (an executable or shared object), "Script" (a
// file starting with "#!"), "Win32" (PE), "Win16" (NE) or "DOS" (MZ) -- the
// Windows kinds followed by ", v" and the Windows version, as in
// "Win32, v4.00", when the program names one -- or "<unknown executable>"
// for any other file with execute permission. The empty text for a file that
// is no program, a folder, or a missing file.
QString executableType(const QString &path);

} // namespace Code
