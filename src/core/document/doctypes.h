#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Document types and the extension lists that decide them.
//
// A document is other text, an orchestra, a score or a unified file; MIDI
// and sound only type the files around it, and TypeAsk stands only for "ask
// the user" when a new document is made. The lists are the
// settings OrchestraExtensions, ScoreExtensions, UnifiedExtensions,
// MidiExtensions and SoundExtensions, read at every call. Their defaults
// apply only while a key is missing; an empty value is an empty list. A value is split at every single blank, entries used exactly as they
// stand (two blanks give an empty entry). An entry matches an extension when
// the two are equal without regard to letter case; an empty entry matches an
// empty extension.
//
// The extension of a file is taken from the file on disk (after the last
// "." of its name, without the dot), so a file that does not exist has none.
namespace DocTypes {
Q_NAMESPACE

enum class DocumentType : quint8 {
    TypeText = 0,
    TypeOrchestra = 1,
    TypeScore = 2,
    TypeUnified = 3,
    TypeMidi = 6,
    TypeSound = 7,
    TypeAsk = 255,
};
Q_ENUM_NS(DocumentType)
using enum DocumentType;

// Whether the type is one of Csound's own: orchestra, score or unified.
constexpr bool isCsoundType(DocumentType type)
{
    return type == TypeOrchestra || type == TypeScore || type == TypeUnified;
}

// The type's extension list with its usual default (see above); no entries
// for a type without a list.
QStringList extensionList(DocumentType type);
// A list value split into its entries; an empty value gives no entries.
QStringList splitExtensionList(const QString &value);
// True when an entry of the list matches the extension.
bool extensionInList(const QStringList &list, const QString &extension);

// The type a document takes from the extension of its path: orchestra,
// score or unified by those lists in that order (first match wins), else
// other text.
DocumentType documentTypeOf(const QString &path);
// The type of any file: orchestra, score, unified by those lists, then sound
// by the sound list read with the default "wav"; else other text. The MIDI
// list is not consulted.
DocumentType fileType(const QString &path);
// "Orchestra", "Score", "Unified Format", "MIDI", "Sound"; for other text
// the desktop's type name of the document's file at documentPath (empty for
// an untitled document); empty for TypeAsk.
QString typeName(DocumentType type, const QString &documentPath = QString());
// The type's file patterns: prefix ("*" when empty), "." and each entry of
// its list, joined by ";". For other text the entries come from the
// extension of the document's file at documentPath (empty for an untitled
// document or one without extension).
QString filterPattern(DocumentType type, const QString &prefix, const QString &documentPath = QString());
// The first entry of the orchestra, score or unified list; empty for any
// other type or an empty list.
QString primaryExtension(DocumentType type);
// The image key of a file by fileType: "orchestra", "score", "csd",
// "sound"; empty for any other type.
QString fileTypeKey(const QString &path);

} // namespace DocTypes
