#include "core/base/lineendings.h"

#include <QStringView>

#include <cstring>

namespace LineEndings {

namespace {
constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';
}

QString platformName(LineEnding convention)
{
    switch (convention) {
    case LineEnding::PC:
        return QStringLiteral("PC");
    case LineEnding::Unix:
        return QStringLiteral("UNIX");
    case LineEnding::Mac:
        return QStringLiteral("MAC");
    }
    return QString();
}

namespace {

// The convention of the first break among n characters; a text without any
// takes this system's own convention.
template<typename Char>
LineEnding firstBreakPlatform(const Char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == Char(LF))
            return LineEnding::Unix;
        if (p[i] == Char(CR))
            return i + 1 < n && p[i + 1] == Char(LF) ? LineEnding::PC : LineEnding::Mac;
    }
    return defaultPlatform();
}

} // namespace

LineEnding detectPlatform(const QString &text)
{
    return firstBreakPlatform(reinterpret_cast<const char16_t *>(text.constData()), text.size());
}

LineEnding detectPlatform(QByteArrayView bytes)
{
    // In UTF-8 and in Latin-1 alike CR and LF are single bytes that stand
    // for nothing else.
    const char *p = bytes.data();
    const qsizetype n = bytes.size();
    if (n == 0)
        return defaultPlatform();
    // The first LF bounds the search for a CR before it.
    const void *lf = std::memchr(p, '\n', size_t(n));
    const qsizetype lfAt = lf ? static_cast<const char *>(lf) - p : n;
    const void *cr = std::memchr(p, '\r', size_t(lfAt));
    if (!cr)
        return lf ? LineEnding::Unix : defaultPlatform();
    const qsizetype i = static_cast<const char *>(cr) - p;
    return i + 1 < n && p[i + 1] == '\n' ? LineEnding::PC : LineEnding::Mac;
}

namespace {

// Copies count characters and returns the position after them.
char16_t *copyRun(char16_t *out, const char16_t *in, qsizetype count)
{
    if (count > 0)
        std::memcpy(out, in, size_t(count) * sizeof(char16_t));
    return out + count;
}

} // namespace

// The conversions jump from break to break with a vectorised search and copy
// the runs between them whole: one pass, the result allocated once.

QString toPC(const QString &text)
{
    const QStringView view(text);
    const qsizetype n = text.size();
    const char16_t *in = view.utf16();
    qsizetype missing = 0;
    for (qsizetype j = view.indexOf(QChar(LF)); j >= 0; j = view.indexOf(QChar(LF), j + 1)) {
        if (j == 0 || in[j - 1] != CR)
            ++missing;
    }
    if (missing == 0)
        return text;
    QString out(n + missing, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype i = 0;
    for (qsizetype j = view.indexOf(QChar(LF)); j >= 0; j = view.indexOf(QChar(LF), i)) {
        o = copyRun(o, in + i, j - i);
        if (j == 0 || in[j - 1] != CR)
            *o++ = CR;
        *o++ = LF;
        i = j + 1;
    }
    copyRun(o, in + i, n - i);
    return out;
}

QString toUnix(const QString &text)
{
    // Every CR becomes LF, and the LF of a CR LF pair is skipped.
    const QStringView view(text);
    const qsizetype n = text.size();
    const char16_t *in = view.utf16();
    QString out(n, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype i = 0;
    for (qsizetype j = view.indexOf(QChar(CR)); j >= 0; j = i < n ? view.indexOf(QChar(CR), i) : -1) {
        o = copyRun(o, in + i, j - i);
        *o++ = LF;
        i = j + 1;
        if (i < n && in[i] == LF)
            ++i;
    }
    if (i < n)
        o = copyRun(o, in + i, n - i);
    out.truncate(o - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

QString toMac(const QString &text)
{
    // Every LF becomes CR, except the LF of a CR LF pair, which is dropped.
    const QStringView view(text);
    const qsizetype n = text.size();
    const char16_t *in = view.utf16();
    QString out(n, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype i = 0;
    for (qsizetype j = view.indexOf(QChar(LF)); j >= 0; j = i < n ? view.indexOf(QChar(LF), i) : -1) {
        o = copyRun(o, in + i, j - i);
        if (j == 0 || in[j - 1] != CR)
            *o++ = CR;
        i = j + 1;
    }
    if (i < n)
        o = copyRun(o, in + i, n - i);
    out.truncate(o - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

namespace {

// In place: every CR becomes LF, and the LF of a CR LF pair is dropped.
// Returns the new length.
template<typename Char>
qsizetype crToLfInPlace(Char *p, qsizetype n)
{
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Char c = p[i];
        if (c == Char(CR)) {
            p[o++] = Char(LF);
            if (i + 1 < n && p[i + 1] == Char(LF))
                ++i;
        } else {
            p[o++] = c;
        }
    }
    return o;
}

} // namespace

QString macToUnix(QString text)
{
    // In place on the caller's moved-in copy: one pass, no second buffer.
    const qsizetype n = crToLfInPlace(reinterpret_cast<char16_t *>(text.data()), text.size());
    text.truncate(n);
    return text;
}

QByteArray macToUnix(QByteArray bytes)
{
    const qsizetype n = crToLfInPlace(bytes.data(), bytes.size());
    bytes.truncate(n);
    return bytes;
}

QString lineBreak(LineEnding convention)
{
    switch (convention) {
    case LineEnding::Unix:
        return QStringLiteral("\n");
    case LineEnding::Mac:
        return QStringLiteral("\r");
    case LineEnding::PC:
        break;
    }
    return QStringLiteral("\r\n");
}

} // namespace LineEndings
