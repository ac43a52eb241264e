#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The desktop's handlers for web pages, mail links and documents.
namespace Platform {

// Hands the address to the desktop's default handler; false when none could
// be started.
bool OpenUrl(const QUrl &url);
// Replaces the desktop (tests). An empty function restores it.
void setOpenUrlHandler(std::function<bool(const QUrl &)> handler);

// Replaces the clipboard's contents by the text.
void SetClipboardText(const QString &text);

} // namespace Platform
