#include "editor/desktopfonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace DesktopFonts {

QString matchedFamily(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return QString();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return QString();
    // A face may carry several family names (one per language): the one Qt
    // lists it under, so that asking Qt for it finds the face at once.
    QStringList names;
    FcChar8 *family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        names << QString::fromUtf8(reinterpret_cast<const char *>(family));
    FcPatternDestroy(match);
    if (names.isEmpty())
        return QString();
    const QStringList known = QFontDatabase::families();
    for (const QString &candidate : std::as_const(names)) {
        const qsizetype at = known.indexOf(candidate);
        if (at >= 0)
            return known.at(at);
    }
    return names.first();
}

QString monospacedFamily()
{
    // The theme's name may be a face (a desktop's own setting) or a generic
    // name such as "monospace", which Qt also lists as a family: fontconfig
    // turns either into the face the desktop draws with.
    static const QString family = [] {
        const QString themed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        const QString matched = matchedFamily(themed.isEmpty() ? genericMonospace : themed);
        return matched.isEmpty() ? genericMonospace : matched;
    }();
    return family;
}

} // namespace DesktopFonts
