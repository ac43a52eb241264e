#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The desktop's handlers for web pages, mail links and documents, and the
// clipboard. The app layer installs the real ones (installDesktop); without
// them, nothing opens and the clipboard is left alone.
namespace Platform {

// Hands the address to the desktop's default handler; false when none could
// be started.
bool openUrl(const QUrl &url);
// The same for a caller with something to do when the address cannot be
// opened: failed runs at once when no handler could be started, or later,
// from the event loop, when the handler ends without having opened it (no
// browser, a browser that would not start, no mail program).
void openUrl(const QUrl &url, const std::function<void()> &failed);
// Replaces the desktop (tests). An empty function restores it.
void setOpenUrlHandler(std::function<bool(const QUrl &)> handler);

// Starts opener (xdg-open) on the address and watches how it ends: false
// when it could not be started; failed runs when it ends with an error.
// The opener, and what it starts, go on when Kantrel ends.
bool startUrlOpener(const QString &opener, const QUrl &url, const std::function<void()> &failed);

// Replaces the clipboard's contents by the text.
void setClipboardText(const QString &text);

// The real desktop, installed by the program at start.
struct DesktopBackend {
    // Opens the address; false when no handler could be started, and
    // failed, when given, called once the handler has failed after all.
    std::function<bool(const QUrl &, const std::function<void()> &failed)> openUrl;
    std::function<void(const QString &)> setClipboardText;
};
void installDesktop(DesktopBackend backend);

} // namespace Platform
