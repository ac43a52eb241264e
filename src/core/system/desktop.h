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

// How the desktop's handler ended when it did not open what it was handed:
// the handler program started (xdg-open) and how it ended. An empty program:
// the handler gave no account of itself.
struct HandlerEnd {
    QString program;
    int exitCode = 0;
    bool crashed = false; // ended by a signal rather than with an exit code

    // The handler found no program for the type: xdg-open's exit code 3,
    // "no method available", or a handler that says nothing of itself.
    bool foundNoProgram() const;
};
using HandlerFailed = std::function<void(const HandlerEnd &)>;

struct DesktopServices {
    // Opens the address; false when no handler could be started, and
    // failed, when given, called once the handler has failed after all.
    std::function<bool(const QUrl &, const HandlerFailed &failed)> openUrl;
    std::function<void(const QString &)> setClipboardText;
    // Starts a program in the folder without waiting for it.
    std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)> startDetached;
};

// The services every caller uses.
DesktopServices &desktopServices();

// Hands the address to the desktop's default handler, and does something
// when it cannot be opened: failed runs at once when no handler could be
// started, or later, from the event loop, when the handler ends without
// having opened it (no browser, a browser that would not start, no mail
// program, no file manager). Every hand-off to the desktop goes this way.
// A file is handed over by its absolute path (a relative one is taken from
// the current folder), so that no name is ever taken for an option.
void openUrl(const QUrl &url, const std::function<void()> &failed);
// The same for a caller that tells the two apart: false when no handler
// could be started (failedLater is then never run).
bool handUrlOver(const QUrl &url, const HandlerFailed &failedLater);

// Starts opener (xdg-open) on the address and watches how it ends: false
// when it could not be started; failed runs when it ends with an error.
// The opener, and what it starts, go on when Kantrel ends.
bool startUrlOpener(const QString &opener, const QUrl &url, const HandlerFailed &failed);
// Whether an opener so started, with a failure to tell, has not ended yet:
// a mode that ends once its own window has closed waits for it, so that a
// handler that gives up is still told.
bool handOffsPending();

// An address or a path, as the user writes one in a setting (the Help file):
// text that begins with a scheme of two characters or more followed by "//"
// ("https://…", "file:///…"), or a mail link ("mailto:…"), is an address,
// taken as it is. Anything else is a path, a relative one from the current
// folder: a drive-like "c:" and a file name that holds a ":" ("take:2.html")
// are names of files. An address given by a file name that exists is that
// file.
bool isAddress(const QString &text);
QUrl addressOrPath(const QString &text);

// Replaces the clipboard's contents by the text.
void setClipboardText(const QString &text);
// Starts the program without waiting for it; false when it could not be
// started. The desktop's own service (Shell::startDetached) finds a bare
// name through PATH alone, never in the folder.
bool startDetached(const QString &program, const QStringList &arguments, const QString &folder = QString());

} // namespace Platform
