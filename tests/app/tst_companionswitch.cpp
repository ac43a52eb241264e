// View > Orchestra (F7) and View > Score (F8) as the main window offers
// them: the sections of a unified file, the companion file of an orchestra
// or score, saving first, and the caret each file was left with.
#include "app/mainwindow/mainwindow.h"
#include "app/related/relatedfilestree.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "mainwindowsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace FileCommandSupport;
using MainWindowSupport::triggerMenuItem;

namespace {

const QStringList kOrchestra{QStringLiteral("View"), QStringLiteral("Orchestra")};
const QStringList kScore{QStringLiteral("View"), QStringLiteral("Score")};

QByteArray numberedLines(const char *prefix, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += prefix + QByteArray::number(i) + '\n';
    return text;
}

} // namespace

class tst_companionswitch : public QObject
{
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    Answers m_answers;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString make(const QString &name, const QByteArray &bytes)
    {
        writeFile(path(name), bytes);
        return path(name);
    }

    void show(MainWindow &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_answers = Answers();
        m_answers.install(m_dir->path());
    }

    void cleanup()
    {
        Answers::uninstall();
        delete m_dir;
        m_dir = nullptr;
    }

    // In a unified file the caret goes to the section's opening tag, found
    // in any letter case, and its line comes to the top of the view.
    void unifiedSections_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("caret");    // -1: where it was
        QTest::addColumn<QString>("message");
        const QByteArray csd = "<CsoundSynthesizer>\n<CsInstruments>\n" + numberedLines("; orc ", 60)
                               + "</CsInstruments>\n<CsScore>\n" + numberedLines("i1 0 ", 60)
                               + "</CsScore>\n</CsoundSynthesizer>\n";
        const int instruments = int(csd.indexOf("<CsInstruments>"));
        const int score = int(csd.indexOf("<CsScore>"));
        QTest::addRow("Orchestra") << csd << "Orchestra" << instruments << "";
        QTest::addRow("Score") << csd << "Score" << score << "";
        QTest::addRow("tags in lower case") << csd.toLower() << "Score" << score << "";
        QByteArray withAttributes = csd;
        withAttributes.replace("<CsScore>", "<CsScore bin=\"csbeats\">");
        QTest::addRow("score tag with attributes") << withAttributes << "Score" << score << "";
        // An orchestra that writes a unified file of its own in a string: its
        // tags are text, not the file's sections.
        QByteArray quoted = csd;
        quoted.insert(csd.indexOf("; orc "), "S = {{\n<CsScore>\n}}\n");
        QTest::addRow("score tag in a string") << quoted << "Score" << score + 20 << "";
        QTest::addRow("a tag after text on its line is no tag")
            << csd.left(instruments) + "; <CsScore>\n" + csd.mid(instruments) << "Score" << score + 12 << "";
        QByteArray noScore = csd.left(score) + "</CsoundSynthesizer>\n";
        QTest::addRow("no score tag") << noScore << "Score" << -1 << "There is no <CsScore> tag in this file.";
        QTest::addRow("no score tag, orchestra still found") << noScore << "Orchestra" << instruments << "";
    }

    void unifiedSections()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, command);
        QFETCH(int, caret);
        QFETCH(QString, message);
        MainWindow w;
        show(w);
        QVERIFY(w.openFile(make(QStringLiteral("piece.csd"), text)));
        w.editor()->setSelection(5, 5);
        QVERIFY(triggerMenuItem(w, {QStringLiteral("View"), command}));
        QCOMPARE(w.document()->path(), path(QStringLiteral("piece.csd")));
        QCOMPARE(w.editor()->selection().start, caret < 0 ? 5 : caret);
        QCOMPARE(w.editor()->selection().length(), 0);
        if (caret > 0)
            QCOMPARE(w.editor()->firstVisibleLine(), w.editor()->lineAt(caret));
        QCOMPARE(m_answers.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // An untitled document has nowhere to go, unified or not.
    void untitledDoesNothing()
    {
        MainWindow w;
        show(w);
        w.newFile(QString(), DocTypes::TypeUnified);
        const QString text = w.editor()->text();
        w.editor()->setSelection(3, 3);
        QTest::keyClick(w.editor(), Qt::Key_F8);
        QTest::keyClick(w.editor(), Qt::Key_F7);
        QCOMPARE(w.editor()->selection().start, 3);
        QVERIFY(w.document()->isUntitled());
        QVERIFY(m_answers.boxes.isEmpty());
        QVERIFY(m_answers.dialogs.isEmpty());
    }

    // F8 in song.orc with the caret at 500 opens song.sco; F7 there with the
    // caret at 120 opens song.orc with the caret at 500; F8 again reopens
    // song.sco with the caret at 120. The related files stay the orchestra's.
    void caretIsRemembered()
    {
        const QString orc = make(QStringLiteral("song.orc"), numberedLines("; orchestra line ", 100));
        const QString sco = make(QStringLiteral("song.sco"), numberedLines("; score line ", 100));
        make(QStringLiteral("song-notes.txt"), "");
        MainWindow w;
        show(w);
        QVERIFY(w.openFile(orc));
        auto *related = w.findChild<RelatedFilesTree *>();
        QTRY_COMPARE(related->topLevelItemCount(), 3);
        const auto relatedShown = [related] {
            QStringList names;
            for (int i = 0; i < related->topLevelItemCount(); ++i)
                names << RelatedFilesTree::pathOf(related->topLevelItem(i));
            return names;
        };
        const QStringList shown = relatedShown();

        w.editor()->setFocus();
        w.editor()->setSelection(500, 500);
        QTest::keyClick(w.editor(), Qt::Key_F8);
        QCOMPARE(w.document()->path(), sco);
        QCOMPARE(w.editor()->selection().start, 0);
        w.editor()->setSelection(120, 120);
        QTest::keyClick(w.editor(), Qt::Key_F7);
        QCOMPARE(w.document()->path(), orc);
        QCOMPARE(w.editor()->selection().start, 500);
        QCOMPARE(w.editor()->firstVisibleLine(), w.editor()->lineAt(500));
        QTest::keyClick(w.editor(), Qt::Key_F8);
        QCOMPARE(w.document()->path(), sco);
        QCOMPARE(w.editor()->selection().start, 120);
        QCOMPARE(relatedShown(), shown);
        QVERIFY(m_answers.boxes.isEmpty());

        // With "RememberCaret" off the file opens at its start.
        Settings::writeBool(SettingKey::RememberCaret, false);
        QTest::keyClick(w.editor(), Qt::Key_F7);
        QCOMPARE(w.document()->path(), orc);
        QCOMPARE(w.editor()->selection().start, 0);
    }

    // A modified document: saved without a question with "SaveOnSwitch",
    // else the opening asks, and Cancel there keeps the document while the
    // remembered place is already replaced.
    void modifiedDocument_data()
    {
        QTest::addColumn<bool>("saveOnSwitch");
        QTest::addColumn<QList<Platform::MessageAnswer>>("answers"); // to the save question, when asked
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QByteArray>("orchestraOnDisk");
        QTest::addRow("SaveOnSwitch saves") << true << QList<Platform::MessageAnswer>() << true << QByteArray("x;\n");
        QTest::addRow("asked, Yes") << false << QList<Platform::MessageAnswer>{Platform::MessageAnswer::Yes} << true << QByteArray("x;\n");
        QTest::addRow("asked, No") << false << QList<Platform::MessageAnswer>{Platform::MessageAnswer::No} << true << QByteArray(";\n");
        QTest::addRow("asked, Cancel") << false << QList<Platform::MessageAnswer>{Platform::MessageAnswer::Cancel} << false << QByteArray(";\n");
    }

    void modifiedDocument()
    {
        QFETCH(bool, saveOnSwitch);
        QFETCH(QList<Platform::MessageAnswer>, answers);
        QFETCH(bool, switched);
        QFETCH(QByteArray, orchestraOnDisk);
        const QString orc = make(QStringLiteral("song.orc"), ";\n");
        const QString sco = make(QStringLiteral("song.sco"), "i1 0 1\n");
        Settings::writeBool(SettingKey::SaveOnSwitch, saveOnSwitch);
        m_answers.answers = answers;
        MainWindow w;
        show(w);
        QVERIFY(w.openFile(orc));
        w.editor()->setFocus();
        w.editor()->setSelection(0, 0);
        QTest::keyClicks(w.editor(), QStringLiteral("x"));
        QVERIFY(w.document()->isModified());
        QVERIFY(triggerMenuItem(w, kScore));
        QCOMPARE(w.document()->path(), switched ? sco : orc);
        QCOMPARE(m_answers.count(), answers.size());
        QCOMPARE(readBytes(orc), orchestraOnDisk);
        if (!switched) {
            // The place was stored before the opening was cancelled.
            w.editor()->setSelection(1, 1);
            w.document()->setModified(false);
            QVERIFY(triggerMenuItem(w, kScore));
            QCOMPARE(w.document()->path(), sco);
            QVERIFY(triggerMenuItem(w, kOrchestra));
            QCOMPARE(w.editor()->selection().start, 1);
        }
    }

    // The commands follow the document type; an orchestra has no orchestra
    // to go to.
    void enabledByType_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("orchestra");
        QTest::addColumn<bool>("score");
        QTest::addRow("orchestra") << "a.orc" << false << true;
        QTest::addRow("score") << "a.sco" << true << false;
        QTest::addRow("unified") << "a.csd" << true << true;
        QTest::addRow("text") << "a.txt" << false << false;
    }

    void enabledByType()
    {
        QFETCH(QString, file);
        QFETCH(bool, orchestra);
        QFETCH(bool, score);
        MainWindow w;
        QVERIFY(w.openFile(make(file, "")));
        QCOMPARE(triggerMenuItem(w, kOrchestra), orchestra);
        QCOMPARE(triggerMenuItem(w, kScore), score);
    }

    // No companion beside the document: the Open dialog is offered, and
    // cancelling it changes nothing.
    void noCompanionAsks()
    {
        const QString orc = make(QStringLiteral("lonely.orc"), ";\n");
        MainWindow w;
        show(w);
        QVERIFY(w.openFile(orc));
        QVERIFY(triggerMenuItem(w, kScore));
        QCOMPARE(m_answers.dialogs.size(), 1);
        QCOMPARE(m_answers.dialogs[0].title, QStringLiteral("Select Score file"));
        QCOMPARE(w.document()->path(), orc);

        const QString chosen = make(QStringLiteral("other.sco"), "i1 0 1\n");
        m_answers.choices << chosen;
        QVERIFY(triggerMenuItem(w, kScore));
        QCOMPARE(w.document()->path(), chosen);
    }
};

QTEST_MAIN(tst_companionswitch)
#include "tst_companionswitch.moc"
