#pragma once
// Finds the program's widgets where a user sees them, through the desktop's
// accessibility bus (AT-SPI), as screen readers and desktop test tools do:
// by role and name, with their place on the screen and their text. The
// journeys click and type with real X input at the places found here.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QRect>
#include <QString>
#include <QTest>

#include <functional>
#include <optional>

namespace Desktop {

// An object on the accessibility bus: the service that holds it and its path.
struct AccessibleRef
{
    QString service;
    QDBusObjectPath path;
};

inline QDBusArgument &operator<<(QDBusArgument &argument, const AccessibleRef &ref)
{
    argument.beginStructure();
    argument << ref.service << ref.path;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, AccessibleRef &ref)
{
    argument.beginStructure();
    argument >> ref.service >> ref.path;
    argument.endStructure();
    return argument;
}

} // namespace Desktop

Q_DECLARE_METATYPE(Desktop::AccessibleRef)

namespace Desktop {

// One widget as found: what it is, what it is called and where it is.
struct Element
{
    AccessibleRef ref;
    QString role;
    QString name;
    QString description; // a widget's tool tip, where it has no name of its own
    QRect extents;
    bool showing = false; // on the screen now (a closed menu's items are not)
    bool focused = false; // has the keyboard focus
    bool selected = false; // a highlighted row of a list or tree
    // What a user reads for it: its name, else its tool tip.
    QString label() const { return name.isEmpty() ? description : name; }
    bool isValid() const { return !ref.service.isEmpty(); }
    QPoint center() const { return extents.center(); }
};

class AccessibilityTree
{
public:
    // Connects to the accessibility bus of the session whose bus is at
    // sessionBusAddress; empty when connected, else why not.
    QString connect(const QString &sessionBusAddress)
    {
        qDBusRegisterMetaType<AccessibleRef>();
        qDBusRegisterMetaType<QList<AccessibleRef>>();
        QDBusConnection session = QDBusConnection::connectToBus(sessionBusAddress, QStringLiteral("journey-session"));
        if (!session.isConnected())
            return QStringLiteral("no session bus: ") + session.lastError().message();
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                QStringLiteral("org.a11y.Bus"), session);
        QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        if (!address.isValid())
            return QStringLiteral("no accessibility bus (package at-spi2-core): ") + address.error().message();
        m_bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("journey-a11y"));
        if (!m_bus.isConnected())
            return QStringLiteral("cannot reach the accessibility bus: ") + m_bus.lastError().message();
        return QString();
    }

    // The first element below the application named applicationName, in
    // breadth-first order, that the predicate takes; waits for it to appear.
    Element find(const std::function<bool(const Element &)> &predicate, int timeoutMs = 30000,
                 const QString &applicationName = QStringLiteral("kantrel"))
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (Element e = findOnce(predicate, applicationName); e.isValid())
                return e;
            if (deadline.hasExpired())
                return {};
            QTest::qWait(200);
        }
    }

    // By role name ("push button", "menu item", "tree item", "text", ...) and
    // name (or tool tip, for a button that shows only a picture).
    Element find(const QString &role, const QString &name, int timeoutMs = 30000)
    {
        return find([&](const Element &e) { return e.role == role && e.label() == name; }, timeoutMs);
    }

    // The element as it is now (its state, its place).
    Element refresh(const Element &e) { return describe(e.ref); }

    // What a text element holds (a line edit, the editor).
    QString text(const Element &e)
    {
        QDBusInterface text(e.ref.service, e.ref.path.path(), QStringLiteral("org.a11y.atspi.Text"), m_bus);
        QDBusReply<QString> reply = text.call(QStringLiteral("GetText"), 0, -1);
        return reply.isValid() ? reply.value() : QString();
    }

    QList<Element> children(const Element &e)
    {
        QList<Element> out;
        for (const AccessibleRef &ref : childRefs(e.ref))
            out << describe(ref);
        return out;
    }

    // The names of every element of a role, for a failing step's report.
    QStringList namesOf(const QString &role)
    {
        QStringList names;
        findOnce([&](const Element &e) {
            if (e.role == role)
                names << e.label();
            return false;
        }, QStringLiteral("kantrel"));
        return names;
    }

private:
    Element findOnce(const std::function<bool(const Element &)> &predicate, const QString &applicationName)
    {
        const AccessibleRef root{QStringLiteral("org.a11y.atspi.Registry"),
                                 QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
        QList<AccessibleRef> queue;
        for (const AccessibleRef &app : childRefs(root)) {
            if (property(app, QStringLiteral("Name")).compare(applicationName, Qt::CaseInsensitive) == 0)
                queue << app;
        }
        // Deep trees (a long outline) are cut short: journeys use small files.
        for (int seen = 0; !queue.isEmpty() && seen < 20000; ++seen) {
            const AccessibleRef ref = queue.takeFirst();
            const Element e = describe(ref);
            if (predicate(e))
                return e;
            // The rows of a long list (the opcode box's thousand names) are
            // left out: journeys look for widgets, not for list rows.
            if (property(ref, QStringLiteral("ChildCount")).toInt() <= 500)
                queue << childRefs(ref);
        }
        return {};
    }

    Element describe(const AccessibleRef &ref)
    {
        Element e;
        e.ref = ref;
        e.name = property(ref, QStringLiteral("Name"));
        e.description = property(ref, QStringLiteral("Description"));
        QDBusInterface accessible(ref.service, ref.path.path(), QStringLiteral("org.a11y.atspi.Accessible"), m_bus);
        QDBusReply<QString> role = accessible.call(QStringLiteral("GetRoleName"));
        e.role = role.isValid() ? role.value() : QString();
        const QDBusMessage state = accessible.call(QStringLiteral("GetState"));
        if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
            QList<quint32> bits;
            state.arguments().first().value<QDBusArgument>() >> bits;
            // The state set's bit 25 is "showing", bit 12 "focused".
            e.showing = !bits.isEmpty() && (bits.first() & (1u << 25)) != 0;
            e.focused = !bits.isEmpty() && (bits.first() & (1u << 12)) != 0;
            // Bit 23 is "selected".
            e.selected = !bits.isEmpty() && (bits.first() & (1u << 23)) != 0;
        }
        QDBusInterface component(ref.service, ref.path.path(), QStringLiteral("org.a11y.atspi.Component"), m_bus);
        const QDBusMessage extents = component.call(QStringLiteral("GetExtents"), quint32(0));
        if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
            const QDBusArgument arg = extents.arguments().first().value<QDBusArgument>();
            int x = 0, y = 0, w = 0, h = 0;
            arg.beginStructure();
            arg >> x >> y >> w >> h;
            arg.endStructure();
            e.extents = QRect(x, y, w, h);
        }
        return e;
    }

    QList<AccessibleRef> childRefs(const AccessibleRef &ref)
    {
        QDBusInterface accessible(ref.service, ref.path.path(), QStringLiteral("org.a11y.atspi.Accessible"), m_bus);
        QDBusReply<QList<AccessibleRef>> reply = accessible.call(QStringLiteral("GetChildren"));
        return reply.isValid() ? reply.value() : QList<AccessibleRef>();
    }

    QString property(const AccessibleRef &ref, const QString &name)
    {
        QDBusInterface properties(ref.service, ref.path.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                  m_bus);
        QDBusReply<QDBusVariant> reply =
            properties.call(QStringLiteral("Get"), QStringLiteral("org.a11y.atspi.Accessible"), name);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }

    QDBusConnection m_bus{QStringLiteral("journey-a11y-unconnected")};
};

} // namespace Desktop
