#pragma once

#include <QByteArray>
#include <QString>

// A side file's bytes and the block's text, turned into each other the way
// every XML reader does: a byte-order mark (UTF-8, UTF-16, UTF-32) or the
// first bytes of "<?xml" in UTF-16 tell a wide encoding; otherwise the XML
// declaration's encoding, and UTF-8 when it names none or there is none. So
// the side file means the same to the program as to any other reader of
// XML, and what it stores reads back the same everywhere.
namespace DocumentData {

// The text of the side file's bytes, in the encoding the file declares.
// False, with a sentence in *why, for bytes that the encoding cannot read
// (bytes that are not UTF-8 in a file that declares no other encoding), an
// encoding the program does not know, and a declaration that names another
// width of encoding than the file's bytes have (UTF-16 declared over bytes
// of one byte per character, or the other way round). A byte-order mark is
// not part of the text.
bool decodeBlock(const QByteArray &bytes, QString *text, QString *why);

// The encoding the block's XML declaration names, as written there; empty
// when the block has no declaration or the declaration names none (UTF-8).
QString declaredEncoding(const QString &block);

// The bytes of the block in the encoding its declaration names (UTF-8 when
// it names none), so that every reader of XML reads the text back: a
// character that encoding cannot hold is written as a character reference
// ("&#8364;") in an attribute value or in text; where no reference can
// stand (in a name, a comment, a processing instruction or a character data
// section) the declaration is made to name UTF-8 instead and the block is
// written in UTF-8. UTF-16 and UTF-32 are written with a byte-order mark.
// False, with a sentence in *why, only for text no encoding can hold (half
// a surrogate pair).
bool encodeBlock(const QString &block, QByteArray *bytes, QString *why);

} // namespace DocumentData
