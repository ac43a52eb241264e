#pragma once
// The set-up the main window's tests share: a private folder, a settings
// file of its own for each test, message boxes recorded and answered by the
// test, and the window shown and waited for. A test
// class derives from it beside QObject and calls its steps from
// initTestCase, init and cleanup.

#include "filebytes.h"
#include "windowsupport.h"

#include <QTemporaryDir>
#include <QtTest>

class MainWindowFixture
{
protected:
    // From initTestCase: test paths and the private folder; false when the
    // folder could not be made.
    bool setUpFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        return m_dir.isValid();
    }
    // From init: a fresh settings file and no boxes yet (answered No). With
    // usedBefore the program has run before, so no welcome message shows.
    void resetFixture(bool usedBefore = false)
    {
        WindowSupport::resetState(m_dir.path(), m_boxes);
        if (usedBefore)
            WindowSupport::markUsedBefore();
    }
    // From cleanup: boxes are no longer answered by the test.
    void tearDownFixture() { MessageBoxes::uninstall(); }

    // Writes a file of that name into the private folder: its path, or the
    // empty text when it could not be written.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        return writeBytes(path, bytes) ? path : QString();
    }

    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
};
