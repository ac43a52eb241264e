#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

// Line-ending conventions of a text: PC (CR LF), UNIX (LF), MAC (CR).
// Every conversion here is one linear pass over the text.
namespace LineEndings {
Q_NAMESPACE

enum class LineEnding : quint8 {
    PC,
    Unix,
    Mac,
};
Q_ENUM_NS(LineEnding)

// "PC", "UNIX" or "MAC".
QString platformName(LineEnding convention);

// The convention a document has when nothing decides it (a new document, a
// text without line breaks): UNIX, this system's own.
constexpr LineEnding defaultPlatform() { return LineEnding::Unix; }

// The convention of the first line break of the text: UNIX at a first LF,
// PC at a first CR followed by LF, MAC at a first lone CR (a CR that is the
// text's last character among them). A text without any break has the
// default convention.
LineEnding detectPlatform(const QString &text);
// The same for the bytes of a text in UTF-8 or Latin-1.
LineEnding detectPlatform(QByteArrayView bytes);

// The text with every break in the PC convention: an LF not preceded by CR
// gets a CR in front of it. A lone CR stays a lone CR.
QString toPC(const QString &text);
// Every CR LF pair and every lone CR becomes LF.
QString toUnix(const QString &text);
// Every CR LF pair and every lone LF becomes CR.
QString toMac(const QString &text);
// The conversion of a MAC text on load: every lone CR becomes LF and every
// CR LF pair one LF, so a text whose first break is a lone CR and whose
// other breaks are CR LF keeps its lines. For a pure MAC text it is every CR
// turned into LF, one for one.
QString macToUnix(QString text);
// The same for the bytes of a text in UTF-8 or Latin-1.
QByteArray macToUnix(QByteArray bytes);

// The line break of a convention: "\r\n" for PC, "\n" for UNIX, "\r" for
// MAC.
QString lineBreak(LineEnding convention);

} // namespace LineEndings
