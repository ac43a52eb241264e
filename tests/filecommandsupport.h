#pragma once
// What the tests of the File and Tools commands on files share: a fresh
// settings file, message boxes answered from a list (and recorded with their
// titles), file dialogs answered by the test, and files written and read
// (through the whole-file helpers).

#include "app/widgets/checkedfiledialog.h"
#include "core/settings/settingsstore.h"
#include "filebytes.h"
#include "messageboxes.h"
#include "testsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace FileCommandSupport {

// A file dialog as the test saw it.
struct Dialog {
    QString title;
    QString folder;
    QString proposed;
};

// Message boxes recorded and answered (when the answers run out, No, or
// Cancel, or OK), and file dialogs answered from a list.
struct Answers : MessageBoxes {
    QList<Dialog> dialogs;
    // The files the dialogs choose in turn; an empty one, or none left,
    // cancels the dialog.
    QStringList choices;

    void install(const QString &settingsFolder)
    {
        TestSettings::useFresh(settingsFolder);
        MessageBoxes::install();
        CheckedFileDialog::setHandler([this](CheckedFileDialog &d) {
            const QStringList selected = d.selectedFiles();
            dialogs.append({d.windowTitle(), d.directory().absolutePath(),
                            selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName()});
            const QString choice = choices.isEmpty() ? QString() : choices.takeFirst();
            if (choice.isEmpty()) {
                d.reject();
                return;
            }
            d.selectFile(choice);
            d.accept();
        });
    }
    static void uninstall()
    {
        MessageBoxes::uninstall();
        CheckedFileDialog::setHandler({});
    }
};

// Writes a file a test starts from, making its folder where missing; a test
// that cannot set up its files stops.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    if (!writeBytesMakingFolder(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace FileCommandSupport
