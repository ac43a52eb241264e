// The include arrows between core's shared folders run one way: base below
// settings, settings below system and text, system and text below document.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Each row pairs a folder with the shared folders it may include. Includes within the folder
// itself, and includes of folders outside the five shared ones, are never reported.
class tst_corefolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void includesRunOneWay_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("below");
        QTest::addRow("base") << "base" << QStringList();
        QTest::addRow("settings") << "settings" << QStringList{"base"};
        QTest::addRow("system") << "system" << QStringList{"base", "settings"};
        QTest::addRow("text") << "text" << QStringList{"base", "settings"};
        QTest::addRow("document") << "document" << QStringList{"base", "settings", "system", "text"};
    }
    void includesRunOneWay()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, below);
        const QStringList shared{"base", "settings", "system", "text", "document"};
        // Only quoted includes that begin with "core/" and a word-character folder match. Capture
        // 1 is the whole path and capture 2 the folder, so `#include "core/text/comments.h"` gives
        // "core/text/comments.h" and "text". Angle-bracket includes never match.
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"(core/(\\w+)/[^\"]+)\""));
        const QString root = QStringLiteral(KANTREL_SOURCE_DIR "/src/core/");
        QStringList upward;
        int files = 0;
        // Subfolders are walked too, so nested files of a folder are held to the same rule.
        QDirIterator it(root + folder, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
            ++files;
            const QString name = file.fileName().mid(root.size());
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                const QRegularExpressionMatch m = include.match(line);
                const QString target = m.captured(2);
                // A match counts as upward when it names another shared folder missing from the
                // row's list. For example, a file in text that includes "core/system/x.h" is
                // reported, because system is not below text.
                if (!m.hasMatch() || target == folder || !shared.contains(target) || below.contains(target))
                    continue;
                upward << name + QStringLiteral(" -> ") + m.captured(1);
            }
        }
        // Without this, a wrong root or an empty folder would pass having read nothing.
        QVERIFY(files > 0);
        // The failure message lists every upward include found, one "file -> path" per line.
        QVERIFY2(upward.isEmpty(), qPrintable(upward.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(tst_corefolders)
#include "tst_corefolders.moc"
