/*
 * Asks the desktop's file manager, over the session bus, to show a file's properties window. When
 * there is no bus connection, or the call returns an error reply, it shows a warning box that
 * gives the reason.
 */
#include "app/widgets/fileproperties.h"

#include "app/widgets/sessionbus.h"
#include "app/widgets/messages.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace FileProperties {

void show(QWidget *, const QString &path)
{
    QDBusConnection bus = SessionBus::connection();
    QString why;
    if (!bus.isConnected()) {
        why = QStringLiteral("there is no desktop session bus.");
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
        // The path is made absolute and sent as a file URL in a one-element list, followed by an
        // empty startup id.
        call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
        // This blocks for up to 5000 ms; a timeout also comes back as an error reply and so
        // reaches the warning.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ErrorMessage)
            return;
        // The reason is worded to complete the sentence of the warning below.
        why = QStringLiteral("no file manager offers them (%1).").arg(reply.errorMessage());
    }
    Platform::showMessage(QStringLiteral("Cannot show the properties of %1: %2").arg(path, why), Platform::MessageIcon::Warning);
}

} // namespace FileProperties
