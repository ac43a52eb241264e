#pragma once

#include <QString>
#include <QStringList>

// Document types and the extension lists that decide them.
//
// Type codes: 0 other text, 1 orchestra, 2 score, 3 unified, 6 MIDI,
// 7 sound; 255 only as "ask the user" for a new document. The lists are the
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

enum DocumentType : quint8 {
    TypeText = 0,
    TypeOrchestra = 1,
    TypeScore = 2,
    TypeUnified = 3,
    TypeMidi = 6,
    TypeSound = 7,
    TypeAsk = 255,
};

// The type's extension list with its usual default (see above); no entries
// for a type without a list.
QStringList extensionList(quint8 type);
// A list value split into its entries; an empty value gives no entries.
QStringList splitExtensionList(const QString &value);
// True when an entry of the list matches the extension.
bool extensionInList(const QStringList &list, const QString &extension);

// The type a document takes from the extension of its path: 1, 2 or 3 by
// the orchestra, score and unified lists in that order (first match wins),
// else 0.
quint8 documentTypeOf(const QString &path);
// The type of any file: 1, 2, 3 by the
// orchestra, score and unified lists, then 7 by the sound list read with the
// default "wav"; else 0. The MIDI list is not consulted.
quint8 fileType(const QString &path);
// "Orchestra", "Score", "Unified Format", "MIDI", "Sound"; for 0 the
// desktop's type name of the document's file at documentPath (empty for an
// untitled document); empty for any other code.
QString typeName(quint8 type, const QString &documentPath = QString());
// The type's file patterns: prefix ("*" when empty), "." and each entry of
// its list, joined by ";". For 0 the entries come from the extension of the
// document's file at documentPath (empty for an untitled document or one
// without extension).
QString filterPattern(quint8 type, const QString &prefix, const QString &documentPath = QString());
// The first entry of the orchestra, score or unified list; empty for any
// other type or an empty list.
QString primaryExtension(quint8 type);
// The image key of a file by fileType: "orchestra", "score", "csd",
// "sound"; empty for any other type.
QString fileTypeKey(const QString &path);

} // namespace DocTypes
