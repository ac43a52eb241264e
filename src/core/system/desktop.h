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
// Replaces the desktop (tests). An empty function restores it.
void setOpenUrlHandler(std::function<bool(const QUrl &)> handler);

// Replaces the clipboard's contents by the text.
void setClipboardText(const QString &text);

// The real desktop, installed by the program at start.
struct DesktopBackend {
    std::function<bool(const QUrl &)> openUrl;
    std::function<void(const QString &)> setClipboardText;
};
void installDesktop(DesktopBackend backend);

} // namespace Platform
