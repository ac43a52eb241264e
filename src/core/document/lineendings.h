#pragma once

#include <QByteArrayView>
#include <QString>

// Line-ending conventions of a text: 0 PC (CR LF), 1 UNIX (LF), 2 MAC (CR).
// Every conversion here is one linear pass over the text.
namespace LineEndings {

enum LineEndingPlatform : int {
    PlatformPC = 0,
    PlatformUnix = 1,
    PlatformMac = 2,
};

// "PC", "UNIX" or "MAC"; the empty text for any other code.
QString platformName(int code);

// The convention a document has when nothing decides it (a new document, a
// text without line breaks): UNIX, this system's own.
constexpr int defaultPlatform() { return PlatformUnix; }

// The convention of the first line break of the text: 1 at a first LF, 0 at a
// first CR followed by LF, 2 at a first lone CR (a CR that is the text's last
// character among them). A text without any break has the default convention.
int detectPlatform(const QString &text);
// The same for the bytes of a text in UTF-8 or Latin-1.
int detectPlatform(QByteArrayView bytes);

// The text with every break in the PC convention: an LF not preceded by CR
// gets a CR in front of it. A lone CR stays a lone CR.
QString toPC(const QString &text);
// Every CR LF pair and every lone CR becomes LF.
QString toUnix(const QString &text);
// Every CR LF pair and every lone LF becomes CR.
QString toMac(const QString &text);
// Every CR becomes LF, one for one (a CR LF pair gives two LFs); the length
// does not change.
QString macToUnix(QString text);

// The line break of a convention: "\r\n" for PC, "\n" for UNIX, "\r" for
// MAC; any other code gives the PC break.
QString lineBreak(int platform);

} // namespace LineEndings
