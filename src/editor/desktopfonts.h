#pragma once

#include <QString>

// The faces the desktop gives for its generic font names.
namespace DesktopFonts {

// The generic family name the editor's font was known by: it stands for
// whatever monospaced face the desktop gives.
inline const QString genericMonospace = QStringLiteral("Monospace");

// The desktop's monospaced face by its own name: fontconfig's match for the
// name the platform's theme gives fixed-pitch text (a desktop's own setting,
// or the generic "monospace": the face `fc-match monospace` gives under the
// user's fontconfig settings). The generic name itself when fontconfig
// gives no face.
// Found once per process: one fontconfig match, not the search of every
// font that asking Qt for the generic name makes.
QString monospacedFamily();

// fontconfig's match for the name: the family of the face it would use,
// as Qt names it where Qt knows the face under one of its names; empty when
// fontconfig finds none.
QString matchedFamily(const QString &name);

} // namespace DesktopFonts
