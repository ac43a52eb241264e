#include "app/widgets/sessionbus.h"

#include <QAccessible>
#include <QFileInfo>

namespace SessionBus {

namespace {

const char *const AddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// An address of no known kind: refused at once, with no launcher and no
// socket tried.
const char *const UnusableAddress = "unusable:";

bool g_heldBack = false;

} // namespace

void holdBack()
{
    if (!qEnvironmentVariableIsEmpty(AddressVariable))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    g_heldBack = qputenv(AddressVariable, UnusableAddress);
}

void release()
{
    if (!g_heldBack || qgetenv(AddressVariable) != UnusableAddress)
        return;
    // The accessibility bridge looks for the bus when accessibility is
    // first asked about; the D-Bus library keeps the address it read then.
    (void)QAccessible::isActive();
    qunsetenv(AddressVariable);
}

QDBusConnection connection()
{
    if (!g_heldBack)
        return QDBusConnection::sessionBus();
    // The address the library would have used itself; asked again by the
    // next command while no bus answers.
    const QString name = QStringLiteral("kantrel-session");
    QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("autolaunch:"), name);
    if (!bus.isConnected())
        QDBusConnection::disconnectFromBus(name);
    return bus;
}

} // namespace SessionBus
