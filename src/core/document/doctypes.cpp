/*
 * Decides document types by comparing a path's extension, without regard to letter case, with
 * extension lists read from the settings at every call. extensionListKey ties each type to its
 * setting, and extensionList reads and splits that setting. documentTypeOf and fileType try the
 * orchestra, score and unified lists in that order, and fileType then tries the sound list. The
 * same lists give the dialog patterns, the primary extension and the image key, so an edited
 * setting changes all of them at the next call.
 */
#include "core/document/doctypes.h"

#include "core/system/files.h"
#include "core/system/pathparts.h"
#include "core/settings/settings.h"

#include <optional>

namespace DocTypes {

namespace {

// The setting that holds a type's extension list.
std::optional<SettingKey> extensionListKey(DocumentType type)
{
    // TypeText, TypeAsk and any other value have no setting, so extensionList gives them no
    // entries.
    switch (type) {
    case TypeOrchestra: return SettingKey::OrchestraExtensions;
    case TypeScore: return SettingKey::ScoreExtensions;
    case TypeUnified: return SettingKey::UnifiedExtensions;
    case TypeMidi: return SettingKey::MidiExtensions;
    case TypeSound: return SettingKey::SoundExtensions;
    default: return std::nullopt;
    }
}

} // namespace

QStringList extensionList(DocumentType type)
{
    const std::optional<SettingKey> key = extensionListKey(type);
    // Nothing is cached: every call reads the setting anew.
    return key ? splitExtensionList(Settings::readText(*key)) : QStringList();
}

QStringList splitExtensionList(const QString &value)
{
    // Splitting an empty value would give one empty entry, which would then match every file
    // without an extension.
    if (value.isEmpty())
        return {};
    // "orc  sco" gives "orc", "" and "sco"; the empty entry matches a path that has no extension.
    return value.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

bool extensionInList(const QStringList &list, const QString &extension)
{
    for (const QString &entry : list) {
        // "ORC" matches "orc".
        if (entry.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

DocumentType documentTypeOf(const QString &path)
{
    const QString ext = PathParts::extension(path);
    // The order decides shared extensions: one in both the orchestra and score lists makes an
    // orchestra.
    for (DocumentType t : {TypeOrchestra, TypeScore, TypeUnified}) {
        if (extensionInList(extensionList(t), ext))
            return t;
    }
    return TypeText;
}

DocumentType fileType(const QString &path)
{
    const QString ext = PathParts::extension(path);
    for (DocumentType t : {TypeOrchestra, TypeScore, TypeUnified}) {
        if (extensionInList(extensionList(t), ext))
            return t;
    }
    // This is tried only after the three Csound lists, so they win an extension they share with
    // it; a MIDI extension gives TypeText.
    if (extensionInList(extensionList(TypeSound), ext))
        return TypeSound;
    return TypeText;
}

QString typeName(DocumentType type, const QString &documentPath)
{
    switch (type) {
    case TypeText:
        if (documentPath.isEmpty())
            return QString();
        return Files::shellTypeName(documentPath);
    case TypeOrchestra: return QStringLiteral("Orchestra");
    case TypeScore: return QStringLiteral("Score");
    case TypeUnified: return QStringLiteral("Unified Format");
    case TypeMidi: return QStringLiteral("MIDI");
    case TypeSound: return QStringLiteral("Sound");
    default: return QString();
    }
}

QString filterPattern(DocumentType type, const QString &prefix, const QString &documentPath)
{
    const QString lead = prefix.isEmpty() ? QStringLiteral("*") : prefix;
    QStringList entries;
    if (type == TypeText) {
        if (documentPath.isEmpty())
            return QString();
        // The document's own extension is the only entry: "txt" gives "*.txt", and a file without
        // an extension gives an empty pattern.
        entries = splitExtensionList(PathParts::extension(documentPath));
    } else {
        entries = extensionList(type);
    }
    QStringList patterns;
    patterns.reserve(entries.size());
    // With an empty prefix and the list "orc udo", this gives "*.orc;*.udo".
    for (const QString &entry : entries)
        patterns.append(lead + QLatin1Char('.') + entry);
    return patterns.join(QLatin1Char(';'));
}

QString primaryExtension(DocumentType type)
{
    // MIDI and sound have lists but no primary extension.
    if (!isCsoundType(type))
        return QString();
    const QStringList list = extensionList(type);
    return list.isEmpty() ? QString() : list.first();
}

QString fileTypeKey(const QString &path)
{
    // The key follows fileType, so a MIDI file gets none.
    switch (fileType(path)) {
    case TypeOrchestra: return QStringLiteral("orchestra");
    case TypeScore: return QStringLiteral("score");
    case TypeUnified: return QStringLiteral("csd");
    case TypeSound: return QStringLiteral("sound");
    default: return QString();
    }
}

} // namespace DocTypes
