/*
 * Icon, header and caret-position helpers that several windows share.
 */
#include "shell/controlhelpers.h"

#include <QHeaderView>
#include <QIcon>
#include <QTreeView>

namespace Code {

namespace {
bool isDigit(QChar c)
{
    // Only ASCII digits count, not the digits of other scripts that QChar::isDigit accepts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
}

QPixmap IconToPicture(const QIcon &icon, int size)
{
    if (icon.isNull() || size <= 0)
        return QPixmap();
    return icon.pixmap(QSize(size, size));
}

void SetFlatHeader(QHeaderView *header)
{
    if (!header)
        return;
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
}

void SetFlatHeader(QTreeView *view)
{
    if (view)
        SetFlatHeader(view->header());
}

bool IsOverNumberAt(const QString &text, int n, int *caret)
{
    if (n <= 0 || n > text.size())
        return false;
    const QChar before = text.at(n - 1);
    // In "x 1.5" with n of 4, the character before is "." and the one at n is "5", so the result
    // is true and the caret goes to 4.
    const bool over = isDigit(before)
        || (before == QLatin1Char('.') && n < text.size() && isDigit(text.at(n)));
    if (over && caret)
        *caret = n;
    return over;
}

} // namespace Code
