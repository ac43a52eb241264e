/*
 * Routes each text prompt through a replaceable handler kept in a function-local static, falling
 * back to a modal QInputDialog parented to dialogOwner().
 */
#include "app/widgets/inputbox.h"
#include "app/widgets/desktopintegration.h"

#include <QApplication>
#include <QInputDialog>

namespace {

InputBox::Handler &handler()
{
    static InputBox::Handler instance;
    return instance;
}

} // namespace

void InputBox::setHandler(Handler replacement)
{
    handler() = std::move(replacement);
}

QString InputBox::getText(const QString &title, const QString &prompt, const QString &def)
{
    if (handler())
        return handler()(title, prompt, def);
    bool ok = false;
    const QString answer = QInputDialog::getText(dialogOwner(), title, prompt,
                                                 QLineEdit::Normal, def, &ok);
    // On Cancel ok stays false, so any typed text is dropped and the empty string is returned.
    return ok ? answer : QString();
}
