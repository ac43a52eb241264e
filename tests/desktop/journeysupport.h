#pragma once
// Small things the journeys share: reading what the user keeps (the
// settings file; other files through the tests' whole-file helpers), the
// settings a journey starts from, and reporting a failed step.

#include "desktop/accessibility.h"
#include "desktop/desktopsession.h"
#include "filebytes.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace Desktop {

// A value of the user's settings file as the file holds it; empty when the
// key is not there. Sections and keys are found regardless of letter case.
inline QString settingValue(const QString &section, const QString &key)
{
    QFile f(session().settingsPath());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bool inSection = false;
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// The settings of a user who has started the program before (no first-run
// boxes) and runs the csound the PATH finds, with more [Options] lines after.
inline void writeSettingsWithCsound(const QString &moreOptions = QString())
{
    const QString csound = QStandardPaths::findExecutable(QStringLiteral("csound"));
    writeSettings(QStringLiteral("[Options]\nUsed=5\nCsound=%1\n").arg(csound) + moreOptions);
}

// The program's widgets on the accessibility bus of the session.
inline AccessibilityTree &accessibility()
{
    static AccessibilityTree tree;
    static const QString why = tree.connect(session().sessionBusAddress());
    if (!why.isEmpty())
        qWarning("accessibility: %s", qPrintable(why));
    return tree;
}

// Waits for a widget by its role and name and clicks its middle with real
// input, with a modifier held when given ("ctrl"); false when it never showed.
inline bool clickOn(const QString &role, const QString &name, const QString &modifier = QString())
{
    const Element e = accessibility().find(role, name);
    if (!e.isValid() || e.extents.isEmpty()) {
        qWarning("no %s \"%s\" on the screen; those shown: \"%s\"", qPrintable(role), qPrintable(name),
                 qPrintable(accessibility().namesOf(role).join(QStringLiteral("\", \""))));
        return false;
    }
    session().click(e.center(), 1, modifier);
    return true;
}

// Clicks a menu item the user sees on the screen now; false when none shows.
inline bool clickShownMenuItem(const QString &name)
{
    const Element item = accessibility().find(
        [&](const Element &e) { return e.role == QLatin1String("menu item") && e.name == name && e.showing; }, 10000);
    if (!item.isValid() || item.extents.isEmpty())
        return false;
    session().click(item.center());
    return true;
}

// For a test's cleanup(): a failed step leaves a screenshot and the program's output.
inline void reportFailureIfAny()
{
    if (QTest::currentTestFailed())
        reportFailure();
}

} // namespace Desktop
