#pragma once

#include <QDBusConnection>

// The desktop session bus, connected only when a command needs it.
//
// Where no session bus runs (no address in the environment and no socket in
// the user's runtime folder), the D-Bus library would start one on first
// contact by searching the PATH for a launcher, and the toolkit makes that
// contact while the first window is built, for its accessibility bridge. The
// program therefore keeps that first contact from reaching the launcher and
// leaves the search to the first command that asks for the bus.
namespace SessionBus {

// Before the application object exists: when no session bus is known, the
// toolkit's own contact is pointed at an address that cannot connect.
void holdBack();
// Once the application object exists: the toolkit's contact is made, and the
// environment that started programs inherit is as it was.
void release();
// The session bus for a command; a connection that is not connected when
// there is none.
QDBusConnection connection();

} // namespace SessionBus
