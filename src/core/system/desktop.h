#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The desktop's services: its handlers for web pages, mail links and
// documents, the clipboard, and starting other programs. The program fills
// them in at start (installDesktopIntegration); tests put their own in. A
// missing one is a service that is not there: nothing opens, the clipboard is
// left alone, nothing starts.
namespace Platform {

struct DesktopServices {
    std::function<bool(const QUrl &)> openUrl;
    std::function<void(const QString &)> setClipboardText;
    // Starts a program in the folder without waiting for it.
    std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)> startDetached;
};

// The services every caller uses.
DesktopServices &desktopServices();

// Hands the address to the desktop's default handler; false when none could
// be started.
bool openUrl(const QUrl &url);
// Replaces the clipboard's contents by the text.
void setClipboardText(const QString &text);
// Starts the program without waiting for it; false when it could not be
// started.
bool startDetached(const QString &program, const QStringList &arguments, const QString &folder = QString());

} // namespace Platform
