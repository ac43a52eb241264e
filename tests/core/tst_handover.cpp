// The hand-over between a second start of the real program and a running
// editor: what travels, who may take part, an editor that is busy or
// stopped, and clients that hold connections open.
#include "core/settings/settingsstore.h"
#include "core/system/handoverserver.h"
#include "core/system/singleinstance.h"

#include "seconduser.h"
#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <future>
#include <optional>
#include <vector>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// A listening socket at path, made by whoever the process is at the time.
int listenAt(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = encoded(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)
        qFatal("cannot listen at %s: %s", name.constData(), std::strerror(errno));
    return fd;
}

// A connection to path without waiting; -1 while the queue is full.
int connectTo(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = encoded(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

bool hungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) != 1)
        return false;
    if (p.revents & POLLHUP)
        return true;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

QByteArray message(const QByteArray &payload)
{
    QByteArray m(4, '\0');
    const quint32 size = quint32(payload.size());
    m[0] = char(size >> 24);
    m[1] = char(size >> 16);
    m[2] = char(size >> 8);
    m[3] = char(size);
    return m + payload;
}

} // namespace

class tst_handover : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_settings;
    QString m_runtime;
    QList<QProcess *> m_started;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KANTREL_SETTINGS"), m_settings);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), qEnvironmentVariable("TMPDIR"));
        for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR"})
            if (qEnvironmentVariableIsEmpty(name))
                env.remove(QString::fromLatin1(name));
        return env;
    }

    QProcess *start(const QStringList &args, const QString &folder = QString())
    {
        auto *p = new QProcess(this);
        p->setProcessEnvironment(environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!folder.isEmpty())
            p->setWorkingDirectory(folder);
        p->start(QStringLiteral(KANTREL_PROGRAM), args);
        m_started << p;
        return p;
    }

    QString makeFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write("<CsoundSynthesizer>\n</CsoundSynthesizer>\n");
        return path;
    }

    QByteArray settingsText() const
    {
        QFile f(m_settings);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Starts the real editor and waits until it takes second starts.
    QProcess *startEditor()
    {
        QProcess *editor = start({QStringLiteral("/i")});
        if (!editor->waitForStarted())
            return nullptr;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (SingleInstance::handOver(QString(), 1000))
                return editor;
            QTest::qWait(200);
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_settings = TestSettings::useFresh(m_dir.path());
        // Not the first run: no welcome message.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        m_runtime = m_dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(m_runtime));
        QVERIFY(QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void init()
    {
        qputenv("XDG_RUNTIME_DIR", encoded(m_runtime));
        qunsetenv("TMPDIR");
    }
    void cleanup()
    {
        for (QProcess *p : std::as_const(m_started)) {
            if (p->state() != QProcess::NotRunning) {
                ::kill(pid_t(p->processId()), SIGCONT);
                p->kill();
                p->waitForFinished();
            }
            delete p;
        }
        m_started.clear();
    }

    void noEditorRunning()
    {
        QVERIFY(!SingleInstance::handOver(QStringLiteral("/tmp/x.csd"), 500));
    }

    void socketLivesInThePrivateRuntimeFolder()
    {
        HandoverServer server;
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        const QString socket = SingleInstance::socketPath();
        QCOMPARE(QFileInfo(socket).path(), m_runtime);
        struct stat st {};
        QCOMPARE(::lstat(encoded(socket).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
    }

    // Without a runtime folder the editor makes one of its own in the
    // temporary folder, which only its user may enter.
    void ownFolderWithoutRuntimeFolder()
    {
        qunsetenv("XDG_RUNTIME_DIR");
        const QString temp = m_dir.filePath(QStringLiteral("temp"));
        QVERIFY(QDir().mkpath(temp));
        qputenv("TMPDIR", encoded(temp));
        HandoverServer server;
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        const QString own = temp + QStringLiteral("/kantrel-") + QString::number(::geteuid());
        QCOMPARE(QFileInfo(SingleInstance::socketPath()).path(), own);
        struct stat st {};
        QCOMPARE(::lstat(encoded(own).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        QProcess *p = start({m_dir.filePath(QStringLiteral("a.csd"))});
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
        QCOMPARE(spy.at(0).at(0).toString(), m_dir.filePath(QStringLiteral("a.csd")));
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 30000);
        QCOMPARE(p->exitCode(), 0);
    }

    // The path travels whole, blanks and "/p " included; two quick second
    // starts both arrive, and each second start ends once it is delivered.
    void secondStartsArrive()
    {
        HandoverServer server;
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        const QString first = QStringLiteral("/home/ana/p 1.csd");
        const QString second = QStringLiteral("/tmp/\u00e9t\u00e9 & \"x\".orc");
        QProcess *a = start({first});
        QVERIFY(a->waitForStarted());
        QProcess *b = start({second});
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 30000);
        QStringList got{spy.at(0).at(0).toString(), spy.at(1).at(0).toString()};
        got.sort();
        QStringList want{first, second};
        want.sort();
        QCOMPARE(got, want);
        for (QProcess *p : {a, b}) {
            QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 30000);
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
    }

    // "kantrel piece.csd" typed in another folder names that folder's file.
    void relativePathArrivesAbsolute_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::addRow("file name") << QStringList{"piece.csd"} << "songs/piece.csd";
        QTest::addRow("name with blanks split by the shell") << QStringList{"my", "piece.csd"} << "songs/my piece.csd";
        QTest::addRow("relative folder") << QStringList{"../other/b.orc"} << "other/b.orc";
        QTest::addRow("quoted name") << QStringList{"\"q.sco\""} << "songs/q.sco";
    }
    void relativePathArrivesAbsolute()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        HandoverServer server;
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("songs"))));
        QProcess *p = start(args, m_dir.filePath(QStringLiteral("songs")));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
        QCOMPARE(spy.at(0).at(0).toString(), m_dir.filePath(expected));
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 30000);
    }

    void emptyCommandLineOnlyBringsToFront()
    {
        HandoverServer server;
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        QProcess *p = start({});
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
        QCOMPARE(spy.at(0).at(0).toString(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 30000);
        QCOMPARE(p->exitCode(), 0);
    }

    // A running editor keeps its name; a closed one gives it up.
    void oneListenerAtATime()
    {
        {
            HandoverServer closed;
            QVERIFY(closed.listen());
        }
        HandoverServer server;
        QVERIFY(server.listen());
        HandoverServer second;
        QVERIFY(!second.listen());
        QVERIFY(second.isHeldByAnotherEditor());
    }

    // Whichever editor is left takes the second starts: one that stood by
    // takes the name over when the listening one ends, whether it closed
    // or left its socket behind; a second start that comes in between
    // waits for it.
    void editorLeftTakesOver_data()
    {
        QTest::addColumn<bool>("socketLeft");
        QTest::addRow("the listening editor closed") << false;
        QTest::addRow("the listening editor left its socket") << true;
    }
    void editorLeftTakesOver()
    {
        QFETCH(bool, socketLeft);
        // The editor that listens, as far as the lock and the socket go.
        const int holder = ::open(encoded(SingleInstance::lockPath(true)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        if (socketLeft)
            ::close(listenAt(SingleInstance::socketPath()));

        HandoverServer left;
        QSignalSpy listening(&left, &HandoverServer::listening);
        QSignalSpy spy(&left, &HandoverServer::handedOver);
        QVERIFY(!left.listen());
        QVERIFY(left.isHeldByAnotherEditor());
        QVERIFY(SingleInstance::editorIsPresent());

        // The second start comes while no one listens.
        auto sent = std::async(std::launch::async, [] { return SingleInstance::handOver(QStringLiteral("/tmp/c.orc"), 20000); });
        QTest::qWait(300);
        QVERIFY(!left.isListening());
        ::close(holder);
        QTRY_VERIFY_WITH_TIMEOUT(left.isListening(), 10000);
        QCOMPARE(listening.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 20000);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/tmp/c.orc"));
        QVERIFY(sent.get());

        // No editor is left.
        left.close();
        QVERIFY(!SingleInstance::editorIsPresent());
    }

    // Of any number of starts at once, one alone is chosen to take the
    // second starts; every other one waits for it to listen and hands its
    // command line to it. A holder that ends before it listens (its process
    // killed: its lock goes) is followed by one of those waiting.
    void startsAtOnceMeetInOneEditor_data()
    {
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("holderEnds");
        QTest::addRow("two starts") << 2 << false;
        QTest::addRow("five starts") << 5 << false;
        QTest::addRow("two starts, the holder ends before it listens") << 2 << true;
        QTest::addRow("five starts, the holder ends before it listens") << 5 << true;
    }
    void startsAtOnceMeetInOneEditor()
    {
        QFETCH(int, starts);
        QFETCH(bool, holderEnds);
        using SingleInstance::Claim;
        for (int round = 0; round < 10; ++round) {
            std::vector<SingleInstance::HandoverLock> locks(static_cast<size_t>(starts));
            std::vector<std::future<Claim>> claims;
            std::atomic<int> ready{0};
            const auto name = [](int i) { return QStringLiteral("/tmp/start %1.orc").arg(i); };
            for (int i = 0; i < starts; ++i) {
                claims.push_back(std::async(std::launch::async, [&, i] {
                    // All at once.
                    ++ready;
                    while (ready.load() < starts) {
                    }
                    return SingleInstance::claim(name(i), &locks[size_t(i)], 30000);
                }));
            }
            std::vector<std::optional<Claim>> results(static_cast<size_t>(starts));
            // The starts that have come back, each once.
            const auto collect = [&] {
                QList<int> holders;
                for (int i = 0; i < starts; ++i) {
                    auto &future = claims[size_t(i)];
                    if (!results[size_t(i)] && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                        results[size_t(i)] = future.get();
                    if (results[size_t(i)] == Claim::Holder)
                        holders << i;
                }
                return holders;
            };
            QTRY_VERIFY_WITH_TIMEOUT(!collect().isEmpty(), 20000);
            // Nobody else has come back: they wait for the holder.
            QTest::qWait(100);
            QList<int> holders = collect();
            QCOMPARE(holders.size(), 1);
            for (int i = 0; i < starts; ++i)
                QCOMPARE(results[size_t(i)].has_value(), i == holders.first());
            QSet<int> gone;
            if (holderEnds) {
                gone.insert(holders.first());
                locks[size_t(holders.first())] = {};
                QTRY_VERIFY_WITH_TIMEOUT(collect().size() == 2, 20000);
                QTest::qWait(100);
                holders = collect();
                QCOMPARE(holders.size(), 2);
                holders.removeOne(*gone.begin());
            }
            const int holder = holders.first();

            HandoverServer server;
            QSignalSpy spy(&server, &HandoverServer::handedOver);
            QVERIFY2(server.listen(std::move(locks[size_t(holder)])), qPrintable(server.errorString()));
            QStringList expected;
            for (int i = 0; i < starts; ++i) {
                if (i != holder && !gone.contains(i))
                    expected << name(i);
            }
            QTRY_COMPARE_WITH_TIMEOUT(spy.count(), int(expected.size()), 20000);
            QStringList got;
            for (const QList<QVariant> &signal : std::as_const(spy))
                got << signal.at(0).toString();
            got.sort();
            expected.sort();
            QCOMPARE(got, expected);
            for (int i = 0; i < starts; ++i) {
                if (claims[size_t(i)].valid())
                    claims[size_t(i)].wait();
                collect();
                if (i != holder && !gone.contains(i))
                    QVERIFY(results[size_t(i)] == Claim::HandedOver);
            }
        }
    }

    // The receipt decides who opens the file: a message is acted on only
    // when its sender confirms the receipt in time.
    void onlyConfirmedMessagesAreTaken_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("taken");
        QTest::addRow("sender leaves before the receipt") << "leaveEarly" << 0;
        QTest::addRow("sender leaves after the receipt without confirming") << "noGoAhead" << 0;
        QTest::addRow("sender confirms") << "goAhead" << 1;
        QTest::addRow("confirmation before the receipt") << "eager" << 0;
        QTest::addRow("message longer than allowed") << "huge" << 0;
    }
    void onlyConfirmedMessagesAreTaken()
    {
        QFETCH(QString, sender);
        QFETCH(int, taken);
        HandoverServer server;
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        const int fd = connectTo(SingleInstance::socketPath());
        QVERIFY(fd >= 0);
        QByteArray out = message("/tmp/a.csd");
        if (sender == "eager")
            out += SingleInstance::GoAhead;
        if (sender == "huge")
            out = QByteArray("\x7f\xff\xff\xff", 4);
        QCOMPARE(::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL), ssize_t(out.size()));
        if (sender == "leaveEarly") {
            ::close(fd);
        } else {
            char answer = 0;
            const auto answered = [&] { return answer != 0 || ::recv(fd, &answer, 1, MSG_DONTWAIT) == 1 || hungUp(fd); };
            QTRY_VERIFY_WITH_TIMEOUT(answered(), 10000);
            if (sender == "goAhead") {
                QCOMPARE(answer, SingleInstance::Receipt);
                QCOMPARE(::send(fd, &SingleInstance::GoAhead, 1, MSG_NOSIGNAL), ssize_t(1));
            }
            ::close(fd);
        }
        if (taken)
            QTRY_COMPARE_WITH_TIMEOUT(spy.count(), taken, 10000);
        QTest::qWait(300);
        QCOMPARE(spy.count(), taken);
    }

    // A running editor that does not answer at once, stopped (as a user's
    // Ctrl+Z stops it) for longer than any wait a start might set itself: a
    // start waits for it as long as it lives and hands its file over once it
    // goes on, opening no window of its own. A sender that gives up first
    // (within a time of its own) is dropped, and the editor does not open
    // its file.
    void stoppedEditorIsWaitedFor()
    {
        QProcess *editor = startEditor();
        QVERIFY2(editor, "the editor never took second starts");
        const QString late = makeFile(QStringLiteral("late.csd"));
        const QString waited = makeFile(QStringLiteral("waited.csd"));

        QCOMPARE(::kill(pid_t(editor->processId()), SIGSTOP), 0);
        const auto resume = qScopeGuard([editor] { ::kill(pid_t(editor->processId()), SIGCONT); });
        QElapsedTimer gaveUp;
        gaveUp.start();
        QVERIFY(!SingleInstance::handOver(late, 1500));
        QVERIFY(gaveUp.elapsed() >= 1400);

        QProcess *second = start({waited});
        QVERIFY(second->waitForStarted());
        QTest::qWait(6000);
        QCOMPARE(second->state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(editor->processId()), SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 30000);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(settingsText().contains(encoded(waited)), 30000);
        QTest::qWait(500);
        QVERIFY2(!settingsText().contains(encoded(late)), settingsText().constData());
        QCOMPARE(editor->state(), QProcess::Running);
    }

    // An editor busy reading a large file it was handed (100 MB, several
    // seconds of work): a start that comes meanwhile waits for it, however
    // long the reading takes, and its file is opened in that editor.
    void busyEditorIsWaitedFor()
    {
        QProcess *editor = startEditor();
        QVERIFY2(editor, "the editor never took second starts");
        const QString big = m_dir.filePath(QStringLiteral("big.orc"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray instrument;
            for (int i = 0; i < 2000; ++i)
                instrument += "a" + QByteArray::number(i) + " oscili 0.1*p4, 440+" + QByteArray::number(i)
                            + ", 1 ; partial\n";
            for (qint64 written = 0; written < 100 << 20; written += instrument.size() + 20)
                f.write("instr 1\n" + instrument + "endin\n\n");
        }
        const QString after = makeFile(QStringLiteral("after big.csd"));

        QVERIFY(SingleInstance::handOver(big, 30000));
        QProcess *second = start({after});
        QVERIFY(second->waitForStarted());
        QElapsedTimer waited;
        waited.start();
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 300000);
        qInfo("the second start waited %lld ms for the busy editor", waited.elapsed());
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(settingsText().contains(encoded(after)), 300000);
        QVERIFY(settingsText().contains(encoded(big)));
        QCOMPARE(editor->state(), QProcess::Running);
    }

    // What a message may hold is bounded by what a path can be: one as long
    // as that is taken, a longer one is refused before anything is read of
    // it, and a sender never sends one.
    void messageBoundToAPath_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::addRow("as long as a path can be") << SingleInstance::MaxMessage << true;
        QTest::addRow("a byte longer") << SingleInstance::MaxMessage + 1 << false;
        QTest::addRow("a megabyte") << (1 << 20) << false;
    }
    void messageBoundToAPath()
    {
        QFETCH(int, bytes);
        QFETCH(bool, taken);
        HandoverServer server;
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        const QByteArray path = "/" + QByteArray(bytes - 1, 'a');

        const int fd = connectTo(SingleInstance::socketPath());
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        const QByteArray out = message(path);
        qsizetype sent = 0;
        char answer = 0;
        // Sent as far as the editor reads it; it answers, or hangs up.
        const auto answered = [&] {
            while (sent < out.size()) {
                const ssize_t n = ::send(fd, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n <= 0)
                    break;
                sent += n;
            }
            return answer != 0 || ::recv(fd, &answer, 1, MSG_DONTWAIT) == 1 || hungUp(fd);
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered(), 10000);
        QCOMPARE(answer == SingleInstance::Receipt, taken);
        if (taken) {
            QCOMPARE(::send(fd, &SingleInstance::GoAhead, 1, MSG_NOSIGNAL), ssize_t(1));
            QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
            QCOMPARE(spy.at(0).at(0).toString().toUtf8(), path);
        } else {
            QTest::qWait(300);
            QCOMPARE(spy.count(), 0);
            QVERIFY(!SingleInstance::handOver(QString::fromUtf8(path), 3000));
            QCOMPARE(spy.count(), 0);
        }
    }

    // A real second start while the running editor shows a message that
    // waits for its answer (the welcome of a first run): the editor takes it
    // at once, so the second start ends and opens no window of its own.
    void secondStartWhileTheEditorShowsAMessage()
    {
        const QString kept = m_settings;
        const auto restore = qScopeGuard([this, kept] {
            m_settings = kept;
            SettingsStore::setInstancePath(kept);
        });
        // A settings file of its own, never used: the editor welcomes.
        m_settings = TestSettings::useFresh(m_dir.path());
        QProcess *editor = start({QStringLiteral("/i")});
        QVERIFY(editor->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::socketPath()), 60000);
        // The welcome comes up from the editor's event loop, after it listens.
        QTest::qWait(1000);

        QProcess *second = start({makeFile(QStringLiteral("while welcomed.csd"))});
        QVERIFY(second->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 30000);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(editor->state(), QProcess::Running);
    }

    // One client holding many idle connections costs the editor a bounded
    // number of descriptors; a real second start still gets through, and idle
    // connections are let go.
    void manyIdleClients()
    {
        rlimit limit {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        const int clients = int(qMin<rlim_t>(1100, limit.rlim_cur > 200 ? limit.rlim_cur - 200 : 0));
        if (clients < 2 * HandoverServer::MaxConnections)
            QSKIP("too few file descriptors allowed to open the idle connections");

        HandoverServer server;
        server.setIdleTimeout(1500);
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        const QString socket = SingleInstance::socketPath();
        const int before = openDescriptors();
        QList<int> idle;
        QDeadlineTimer deadline(60000);
        while (idle.size() < clients && !deadline.hasExpired()) {
            const int fd = connectTo(socket);
            if (fd >= 0)
                idle << fd;
            else
                QCoreApplication::processEvents();
        }
        QCOMPARE(idle.size(), clients);
        QCoreApplication::processEvents();
        QVERIFY2(openDescriptors() <= before + clients + HandoverServer::MaxConnections,
                 qPrintable(QStringLiteral("%1 descriptors open for %2 clients").arg(openDescriptors()).arg(clients)));

        QProcess *p = start({m_dir.filePath(QStringLiteral("through.csd"))});
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 30000);
        QCOMPARE(p->exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(idle.begin(), idle.end(), hungUp), 10000);
        for (int fd : std::as_const(idle))
            ::close(fd);
        QVERIFY(server.isListening());
    }

    // Another local user gets nothing and takes nothing: a socket, a lock or
    // a whole folder planted where the editor looks is not talked to, and the
    // editor then starts on its own.
    void plantedByAnotherUser_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<bool>("listensElsewhere");
        QTest::addRow("own folder taken first in the shared temporary folder") << "sharedTemp" << false;
        QTest::addRow("runtime folder of another user") << "foreignRuntime" << true;
        QTest::addRow("socket of another user in the runtime folder") << "foreignSocket" << true;
    }
    void plantedByAnotherUser()
    {
        QFETCH(QString, plant);
        QFETCH(bool, listensElsewhere);
        KANTREL_NEED(SecondUser::missing());

        // A world-writable sticky folder stands for /tmp.
        const QString shared = m_dir.filePath(QStringLiteral("shared-") + plant);
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(::chmod(encoded(m_dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(encoded(shared).constData(), 01777), 0);
        qputenv("TMPDIR", encoded(shared));
        const QString name = QFileInfo(SingleInstance::socketPath()).completeBaseName();

        int planted = -1;
        if (plant == "sharedTemp") {
            qunsetenv("XDG_RUNTIME_DIR");
            const QString folder = shared + QStringLiteral("/kantrel-") + QString::number(::geteuid());
            SecondUser::Scope other;
            QVERIFY(other.ok());
            QCOMPARE(::mkdir(encoded(folder).constData(), 0777), 0);
            QCOMPARE(::chmod(encoded(folder).constData(), 0777), 0);
            planted = listenAt(folder + QLatin1Char('/') + name + QStringLiteral(".socket"));
            QFile lock(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
        } else if (plant == "foreignRuntime") {
            const QString folder = shared + QStringLiteral("/foreign-run");
            SecondUser::Scope other;
            QVERIFY(other.ok());
            QCOMPARE(::mkdir(encoded(folder).constData(), 0700), 0);
            planted = listenAt(folder + QLatin1Char('/') + name + QStringLiteral(".socket"));
            qputenv("XDG_RUNTIME_DIR", encoded(folder));
        } else {
            const QString socket = m_runtime + QLatin1Char('/') + name + QStringLiteral(".socket");
            QFile::remove(socket);
            planted = listenAt(socket);
            QCOMPARE(::chown(encoded(socket).constData(), SecondUser::Id, SecondUser::Id), 0);
        }
        auto receivedNothing = [planted] {
            const int fd = ::accept4(planted, nullptr, nullptr, SOCK_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            return fd < 0 && errno == EAGAIN;
        };

        const QString secret = makeFile(QStringLiteral("secret-project.csd"));
        QVERIFY(!SingleInstance::handOver(secret, 1000));
        QVERIFY2(receivedNothing(), "the planted socket was talked to");

        // The real program does not hand over and runs as a window of its own.
        QProcess *p = start({secret});
        QVERIFY(p->waitForStarted());
        QTest::qWait(5000);
        QCOMPARE(p->state(), QProcess::Running);
        QVERIFY2(receivedNothing(), "the planted socket was talked to");
        if (listensElsewhere) {
            // It listens where no one else can reach, and a second start finds
            // it once it listens (a busy machine may take long to get there).
            QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::handOver(QString(), 30000), 120000);
            QVERIFY(!SingleInstance::socketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/")
                    || plant == "foreignSocket");
        } else {
            HandoverServer server;
            QVERIFY(!server.listen());
            QVERIFY2(server.errorString().contains("belongs to another user"), qPrintable(server.errorString()));
        }
        ::close(planted);
    }
};

QTEST_GUILESS_MAIN(tst_handover)
#include "tst_handover.moc"
