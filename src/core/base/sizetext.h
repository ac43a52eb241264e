#pragma once

#include <QLocale>
#include <QString>

// Sizes in messages that compare a size with a limit: in whole bytes (or
// characters), so that a size one byte over the limit never reads as the
// limit itself.
namespace SizeText {

// The count with its thousands grouped: "4,194,305".
inline QString count(qint64 n)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(n);
}

// A size in bytes: "4,194,305 bytes"; a whole number of megabytes also as
// such: "4 MB (4,194,304 bytes)".
inline QString bytes(qint64 n)
{
    const QString exact = count(n) + (n == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    const qint64 mb = 1024 * 1024;
    if (n > 0 && n % mb == 0)
        return QStringLiteral("%1 MB (%2)").arg(n / mb).arg(exact);
    return exact;
}

} // namespace SizeText
