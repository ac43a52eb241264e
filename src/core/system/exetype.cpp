#include "core/system/exetype.h"
#include "core/system/files.h"

#include <QFile>
#include <QFileInfo>

namespace Code {

namespace {

quint16 le16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}

QString windowsVersion(int major, int minor)
{
    if (major == 0)
        return QString();
    return QStringLiteral(", v%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

// The Windows kinds: MZ with a PE or NE header behind it, or plain DOS.
QString windowsKind(QFile &file, const QByteArray &head)
{
    if (head.size() < 0x40)
        return QStringLiteral("DOS");
    const quint32 offset = le32(head, 0x3C);
    if (offset < 0x40 || !file.seek(offset))
        return QStringLiteral("DOS");
    const QByteArray header = file.read(0x60);
    if (header.size() >= 0x48 && header.startsWith(QByteArrayLiteral("NE"))) {
        // Expected Windows version: minor byte at 0x3E, major at 0x3F.
        return QStringLiteral("Win16") + windowsVersion(quint8(header[0x3F]), quint8(header[0x3E]));
    }
    if (header.size() >= 4 && header.startsWith(QByteArrayLiteral("PE\0\0"))) {
        // Optional header after the 4-byte signature and the 20-byte file
        // header: subsystem version at 48/50, subsystem at 68. Only
        // windowed programs (subsystem 2) carry their version here.
        constexpr qsizetype opt = 24;
        if (header.size() >= opt + 70 && le16(header, opt + 68) == 2)
            return QStringLiteral("Win32") + windowsVersion(le16(header, opt + 48), le16(header, opt + 50));
        return QStringLiteral("Win32");
    }
    return QStringLiteral("DOS");
}

} // namespace

QString executableType(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QString();
    // Never waited on: what took the name since it was looked at is read
    // only when it is a regular file.
    QFile file;
    QByteArray head;
    if (Files::openRegularFile(path, file, nullptr))
        head = file.read(0x40);

    if (head.size() >= 18 && head.startsWith(QByteArrayLiteral("\x7F" "ELF"))) {
        // e_type (executable 2, shared object 3) in the file's byte order.
        const bool little = head[5] == 1;
        const int type = little ? quint8(head[16]) | quint8(head[17]) << 8 : quint8(head[17]) | quint8(head[16]) << 8;
        if (type == 2 || type == 3) {
            if (head[4] == 1)
                return QStringLiteral("ELF 32-bit");
            if (head[4] == 2)
                return QStringLiteral("ELF 64-bit");
        }
    } else if (head.startsWith("#!")) {
        return QStringLiteral("Script");
    } else if (head.startsWith("MZ")) {
        return windowsKind(file, head);
    }
    return info.isExecutable() ? QStringLiteral("<unknown executable>") : QString();
}

} // namespace Code
