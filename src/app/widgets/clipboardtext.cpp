#include "app/widgets/clipboardtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace ClipboardText {

namespace {

// Whether the X display's CLIPBOARD selection has a holder; true where the
// display cannot say (or there is no X display), so the toolkit is asked.
bool heldOnDisplay()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    static const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return true;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // no program ever named the clipboard
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return true;
    const bool held = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return held;
}

} // namespace

bool available()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard() && !heldOnDisplay())
        return false;
    const QMimeData *mime = clipboard->mimeData();
    return mime && mime->hasText();
}

} // namespace ClipboardText
