#pragma once

#include <QByteArrayView>
#include <QStringView>

// Whether a file's bytes are text that a document can hold, or a sound
// file, a picture, a program or another file that is plainly not text.
//
// A file without a NUL byte is text. A file that holds one is not text when
//  - it begins with the signature of a binary format: RIFF (WAV, AVI), AIFF,
//    Ogg, FLAC, Sun/NeXT sound, Core Audio, ID3-tagged MP3, standard MIDI
//    file, PNG, GIF, JPEG, TIFF, ICO, ELF, Mach-O and Java class, ZIP,
//    gzip, xz, 7-Zip, RAR, PDF, SQLite;
//  - it is a MacBinary file (its 128-byte header: a NUL, a name of 1 to 63
//    bytes, NULs at bytes 74 and 82, and a data fork that fits the file);
//  - it begins with a UTF-16 or UTF-32 byte-order mark;
//  - or, leaving aside the run of NULs that pads its start, the run that
//    pads its end (with any line breaks and blanks among and after its
//    NULs), and the contents of the sections in which a unified file
//    carries data of its own (<CsMidifile>, whose MIDI bytes stand raw
//    between the tags, <CsMidifileB>, <CsSampleB> and <CsFileB>), the bytes
//    that text does not use (NUL and the control bytes but TAB, LF, VT, FF,
//    CR and ESC, and DEL) include a NUL, are two or more, and are more than
//    one in a hundred of the bytes that are left. A text made of UTF-16
//    characters without a mark has a NUL every other byte and fails here.
// A file that is nothing but NULs is not text either.
namespace TextCheck {

bool isText(QByteArrayView bytes);

// The text without the padding that isText sets aside: the run of NULs at
// its start and, where the run of NULs, line breaks and blanks at its end
// holds a NUL, that run from its first NUL on. Padding fills out a file and
// is no part of its text: a text taken into another file leaves it behind,
// since in the middle of that file it would make it a file that is not text.
QStringView withoutPadding(QStringView text);

// Where the bytes hold the first NUL that is not padding (see above), or
// the first NUL when all of them are; -1 when they hold none.
qsizetype firstStrayNul(QByteArrayView bytes);

} // namespace TextCheck
