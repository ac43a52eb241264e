/*
 * Builds the texts of the status line's file information: the size in bytes, kilobytes or
 * megabytes, the last-saved date with the file attributes, and the notice for a missing file.
 * fileDateAttributes reads a file's data from disk and hands it to dateAttributes. documentInfo
 * joins the parts into one line.
 */
#include "app/mainwindow/statustext.h"

#include "core/base/numbertext.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace StatusText {

namespace {
QString oneDecimal(double value)
{
    // Rounded before formatting, so the text and the trailing-zero test below both see the rounded
    // value.
    const double result = NumberText::roundToDecimals(value, 1);
    // The user's decimal separator, without grouping the thousands.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(result, 'f', 1);
    const QString zero = locale.decimalPoint() + QLatin1Char('0');
    // A whole value loses its decimal part: 1048576 bytes gives "1.0", which is shown as "1".
    if (text.endsWith(zero))
        text.chop(zero.size());
    return text;
}
} // namespace

QString sizeText(qint64 n)
{
    if (n < 1024)
        return QString::number(n) + QStringLiteral(" bytes");
    // Megabytes start at 1048576 bytes. For example, 1536 bytes gives 1.5 Kb, while 1048575
    // divides to 1023.999 and rounds to "1024Kb".
    const bool mega = n >= 1048576;
    const double value = double(n) / (mega ? 1048576.0 : 1024.0);
    return oneDecimal(value) + (mega ? QStringLiteral("Mb (") : QStringLiteral("Kb (")) + QString::number(n)
        + QStringLiteral(" bytes)");
}

QString dateAttributes(const QDateTime &lastModified, bool readOnly, bool hidden, bool system)
{
    const QLocale locale;
    QString when = locale.toString(lastModified.date(), QLocale::ShortFormat);
    // A time of exactly midnight shows the date alone.
    if (lastModified.time() != QTime(0, 0))
    {
        // The long time form without its time zone.
        QString format = locale.timeFormat(QLocale::LongFormat);
        // Removes each run of "t" (the time-zone field) together with the spaces before it.
        format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        when += QLatin1Char(' ') + locale.toString(lastModified.time(), format.trimmed());
    }
    QString text = QStringLiteral(": last saved ") + when;
    if (readOnly)
        text += QStringLiteral(" Read only");
    if (hidden)
        text += QStringLiteral(" Hidden");
    if (system)
        text += QStringLiteral(" System");
    return text;
}

QString missingFile(const QString &path)
{
    return QFileInfo(path).fileName() + QStringLiteral(": the file is missing");
}

bool fileDateAttributes(const QString &path, QString &text)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // A file is "system" when it is no regular file or folder (device, socket, pipe).
    const bool system = !info.isFile() && !info.isDir();
    // Read only here means that this process cannot write the file.
    text = dateAttributes(info.lastModified(), !info.isWritable(), info.isHidden(), system);
    return true;
}

QString documentInfo(const QString &displayName, const QString &dateAttributes, int lines, qint64 bytes,
                     const QString &platformName)
{
    return displayName + dateAttributes + QStringLiteral(" - ") + QString::number(lines) + QStringLiteral(" lines - ")
        + sizeText(bytes) + QStringLiteral(" - ") + platformName;
}

} // namespace StatusText
