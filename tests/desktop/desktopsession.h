#pragma once
// A desktop session of a journey's own: an X server (Xvfb) on a free
// display, the openbox window manager, a private session bus, a PulseAudio
// server with a null sink and a private home, all started by the journey
// and stopped when it ends. The program runs in it as a user runs it and is
// driven with real X input (xdotool): key presses, typed text, clicks.
// Results are read from what a user sees or keeps: window titles, files,
// the settings file, what the null sink played.

#include "filebytes.h"
#include "soundsupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>

namespace Desktop {

// Waits while the event loop runs, so that QProcess and the like move on.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QTest::qWait(100);
        else
            QThread::msleep(100);
    }
    return true;
}

class Session
{
public:
    static Session &current()
    {
        static Session session;
        return session;
    }

    ~Session() { stop(); }

    // Empty when the session runs, else why it does not.
    QString start()
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                    .arg(QString::fromLatin1(tool));
        }
        if (!m_root.isValid())
            return QStringLiteral("no temporary folder");
        m_home = m_root.filePath(QStringLiteral("home"));
        m_runtime = m_root.filePath(QStringLiteral("runtime"));
        for (const QString &folder : {m_home, m_runtime, configHome(), dataHome(), cacheHome()})
            QDir().mkpath(folder);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // X servers started side by side can race for a display: one may
        // name a display it then does not serve. The servers are started
        // again, on another display, when that happens.
        QString why;
        for (int attempt = 0; attempt < 3; ++attempt) {
            why = startServers();
            if (why.isEmpty())
                return why;
            stop();
        }
        return why;
    }

    // Starts the X server, the session bus and the window manager: empty
    // when they run, else why they do not.
    QString startServers()
    {
        // The X server picks a free display itself and writes its number.
        // Keys do not repeat: on a busy machine xdotool can be held up
        // between pressing a key and letting it go, long enough for a
        // repeating key to type it again.
        const QString displayFile = m_root.filePath(QStringLiteral("display"));
        QFile::remove(displayFile);
        m_xserver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithThisProgram(m_xserver);
        m_xserver.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -r 3>\"$1\""),
                         QStringLiteral("sh"), displayFile});
        QString number;
        if (!waitFor(
                [&] {
                    QFile f(displayFile);
                    if (f.open(QIODevice::ReadOnly)) {
                        const QByteArray text = f.readAll();
                        if (text.endsWith('\n'))
                            number = QString::fromLatin1(text.trimmed());
                    }
                    return !number.isEmpty() || m_xserver.state() == QProcess::NotRunning;
                },
                30000)
            || number.isEmpty())
            return QStringLiteral("Xvfb did not start");
        m_display = QLatin1Char(':') + number;
        const auto answers = [&] {
            int code = -1;
            run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-len"), QStringLiteral("0")}, &code);
            return code == 0;
        };
        if (!waitFor([&] { return m_xserver.state() == QProcess::NotRunning || answers(); }, 10000)
            || m_xserver.state() == QProcess::NotRunning)
            return QStringLiteral("Xvfb on %1 does not answer").arg(m_display);

        m_bus.setProcessEnvironment(baseEnvironment());
        endWithThisProgram(m_bus);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // No event loop runs yet: the session starts before the test's application.
        QDeadlineTimer busDeadline(20000);
        while (!m_bus.canReadLine() && !busDeadline.hasExpired() && m_bus.state() != QProcess::NotRunning)
            m_bus.waitForReadyRead(500);
        if (!m_bus.canReadLine())
            return QStringLiteral("dbus-daemon did not start");
        m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();

        m_windowManager.setProcessEnvironment(environment());
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager.setStandardOutputFile(m_root.filePath(QStringLiteral("openbox.log")));
        endWithThisProgram(m_windowManager);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!waitFor([&] { return m_windowManager.state() == QProcess::NotRunning
                                  || run(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                                   QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                         .contains(QLatin1String("window id")); },
                     30000)
            || m_windowManager.state() == QProcess::NotRunning) {
            QFile log(m_root.filePath(QStringLiteral("openbox.log")));
            const QString said = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed() : QString();
            return QStringLiteral("openbox did not start on %1%2%3")
                .arg(m_display,
                     m_windowManager.state() == QProcess::NotRunning
                         ? QStringLiteral(" (it ended with exit code %1)").arg(m_windowManager.exitCode())
                         : QString(),
                     said.isEmpty() ? QString() : QStringLiteral(": ") + said);
        }
        return QString();
    }

    // Starts the sound server with its null sink (PULSE_SERVER then names it).
    QString startSound()
    {
        const QString why = m_sound.start(m_root.path());
        m_soundRunning = why.isEmpty();
        return why;
    }
    SoundSupport::Server &sound() { return m_sound; }

    void stop()
    {
        m_sound.stop();
        m_soundRunning = false;
        for (QProcess *p : {&m_windowManager, &m_bus, &m_xserver}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    QString display() const { return m_display; }
    QString sessionBusAddress() const { return m_busAddress; }
    QString home() const { return m_home; }
    QString runtimeFolder() const { return m_runtime; }
    QString configHome() const { return m_home + QStringLiteral("/.config"); }
    QString dataHome() const { return m_home + QStringLiteral("/.local/share"); }
    QString cacheHome() const { return m_home + QStringLiteral("/.cache"); }
    // Where the program keeps its settings for this user.
    QString settingsPath() const { return configHome() + QStringLiteral("/Kantrel/Kantrel.ini"); }

    // What a program started in this session sees: the user's own home,
    // folders and servers, none of the test run's own.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = baseEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        if (!m_busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        // The program shows its widgets to the accessibility bus, where the
        // journeys find them as a screen reader would.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        if (m_soundRunning)
            env.insert(QStringLiteral("PULSE_SERVER"), m_sound.serverAddress());
        return env;
    }

    // Runs a short command in the session and gives its output.
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(2000);
        }
        if (exitCode)
            *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // --- real input, to whichever window has the focus, as a keyboard gives it

    // Key combinations in xdotool's names: "ctrl+f", "Return", "alt+f", "Menu".
    void key(const QString &keys)
    {
        settle();
        run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                   QStringLiteral("60")}
                                           + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }

    void type(const QString &text)
    {
        settle();
        run(QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), text});
    }

    // A click at a point of the screen; modifiers held as xdotool names them ("ctrl").
    void click(QPoint at, int button = 1, const QString &modifier = QString())
    {
        settle();
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(150);
        if (!modifier.isEmpty())
            run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), modifier});
        run(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)});
        if (!modifier.isEmpty())
            run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), modifier});
    }

    // A double click with the left button at a point of the screen.
    void doubleClick(QPoint at)
    {
        settle();
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(150);
        run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }

    // A drag with the left button, in small steps as a hand moves.
    void drag(QPoint from, QPoint to)
    {
        settle();
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                                        QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 10; ++step) {
            const QPoint p = from + (to - from) * step / 10;
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
            QTest::qWait(30);
        }
        run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // --- windows as the window manager shows them

    QString activeWindowTitle() const
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
            .trimmed();
    }

    // The titles of the visible windows whose title matches the pattern.
    QStringList windowTitles(const QString &pattern = QStringLiteral(".")) const
    {
        const QStringList ids = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                              QStringLiteral("--name"), pattern})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList titles;
        for (const QString &id : ids)
            titles << run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed();
        return titles;
    }

    // The visible windows whose title matches the pattern, of the process
    // given (any when 0).
    QStringList windowIds(const QString &pattern, qint64 processId = 0) const
    {
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible")};
        if (processId > 0)
            arguments << QStringLiteral("--all") << QStringLiteral("--pid") << QString::number(processId);
        arguments << QStringLiteral("--name") << pattern;
        return run(QStringLiteral("xdotool"), arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits until the active window's title matches; false with the title
    // seen last in *seen.
    bool waitForActiveWindow(const QString &pattern, int timeoutMs = 60000, QString *seen = nullptr)
    {
        const QRegularExpression re(pattern);
        QString title;
        const bool ok = waitFor([&] { title = activeWindowTitle(); return re.match(title).hasMatch(); }, timeoutMs);
        if (seen)
            *seen = title;
        if (!ok)
            qWarning("active window is \"%s\", waiting for /%s/", qPrintable(title), qPrintable(pattern));
        return ok;
    }

    // The active window's frame-less geometry on the screen.
    QRect activeWindowGeometry() const
    {
        return geometryOf(run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"),
                                                        QStringLiteral("getwindowgeometry"), QStringLiteral("--shell")}));
    }

    // The whole screen as a user sees it, into a PNG.
    bool screenshot(const QString &path) const
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen && screen->grabWindow(0).save(path, "PNG");
    }

private:
    Session() = default;

    // A geometry as xdotool's getwindowgeometry --shell gives it.
    static QRect geometryOf(const QString &shell)
    {
        QRect r;
        for (const QString &line : shell.split(QLatin1Char('\n'))) {
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (line.startsWith(QLatin1String("X=")))
                r.moveLeft(value);
            else if (line.startsWith(QLatin1String("Y=")))
                r.moveTop(value);
            else if (line.startsWith(QLatin1String("WIDTH=")))
                r.setWidth(value);
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                r.setHeight(value);
        }
        return r;
    }

    // Lets the program take what came before: X input is not queued behind
    // the program's own work, so a key sent while the program is still busy
    // with the last one must wait for it the way a user's eye does.
    void settle() { QTest::qWait(250); }

    QProcessEnvironment baseEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "KANTREL_SETTINGS", "PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS",
                                 "WAYLAND_DISPLAY", "SESSION_MANAGER", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome());
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_home + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return env;
    }

    static void endWithThisProgram(QProcess &process)
    {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }

    QTemporaryDir m_root;
    QString m_home;
    QString m_runtime;
    QString m_display;
    QString m_busAddress;
    QProcess m_xserver;
    QProcess m_bus;
    QProcess m_windowManager;
    SoundSupport::Server m_sound;
    bool m_soundRunning = false;
};

inline Session &session() { return Session::current(); }

void reportFailure();

// The program as the user starts it in the session; what it prints is kept
// in a log that a failing journey shows.
class Program
{
public:
    explicit Program(const QStringList &arguments = {}, const QString &workingFolder = QString())
    {
        Session &s = session();
        m_log = s.home() + QStringLiteral("/kantrel-%1.log").arg(++counter());
        m_process.setProcessEnvironment(s.environment());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_log);
        m_process.setWorkingDirectory(workingFolder.isEmpty() ? s.home() : workingFolder);
        m_process.start(QStringLiteral(KANTREL_PROGRAM), arguments);
        m_process.waitForStarted(20000);
        lastLog() = m_log;
    }

    ~Program()
    {
        // A failed step is seen while the program still shows it.
        if (QTest::currentTestFailed())
            reportFailure();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // Ended by a signal (killed), not by itself.
    bool wasKilled() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit;
    }

    // Waits for the program to end by itself; true when it ended cleanly.
    // Otherwise the test's output says how it stands.
    bool waitForExit(int timeoutMs = 60000)
    {
        waitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
        const bool clean = m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
                        && m_process.exitCode() == 0;
        if (!clean)
            qWarning("the program (%s) %s", qPrintable(m_process.arguments().join(QLatin1Char(' '))),
                     qPrintable(exitText()));
        return clean;
    }

    // How the program ended, or that it has not.
    QString exitText() const
    {
        if (m_process.state() != QProcess::NotRunning)
            return QStringLiteral("is still running; its threads: ") + threadStates();
        if (m_process.error() == QProcess::FailedToStart)
            return QStringLiteral("did not start: ") + m_process.errorString();
        if (m_process.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("was ended by a signal: ") + m_process.errorString();
        return QStringLiteral("ended with exit code %1").arg(m_process.exitCode());
    }

    // Closes the program's main window as a user does, with Alt+F4 (which
    // the window manager turns into a close request), and waits for the
    // program to end; true when it ended cleanly. A press that closed nothing
    // in 20 s is pressed once more, as a user would, and the test's output
    // says so with what the program's threads were doing.
    bool closeWithKeys(int timeoutMs = 60000)
    {
        Session &s = session();
        s.key(QStringLiteral("alt+F4"));
        if (waitFor([&] { return m_process.state() == QProcess::NotRunning; }, 20000))
            return waitForExit(0);
        qWarning("Alt+F4 closed nothing in 20 s; pressed again. The program's threads: %s",
                 qPrintable(threadStates()));
        s.key(QStringLiteral("alt+F4"));
        return waitForExit(timeoutMs);
    }

    // Each thread of the running program: its name, state and what it waits
    // in (from /proc).
    QString threadStates() const
    {
        QStringList states;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_process.processId());
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const auto read = [&](const char *name) {
                QFile f(tasks + QLatin1Char('/') + task + QLatin1Char('/') + QLatin1String(name));
                return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
            };
            const QString stat = read("stat");
            const QString state = stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2, 1);
            states << QStringLiteral("%1 %2 %3").arg(read("comm"), state, read("wchan"));
        }
        return states.join(QStringLiteral("; "));
    }

    QString log() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The log of the program started last, for a failing journey's report.
    static QString &lastLog()
    {
        static QString path;
        return path;
    }

private:
    static int &counter()
    {
        static int n = 0;
        return n;
    }

    QProcess m_process;
    QString m_log;
};

// What a failed step leaves for whoever reads the test's log: a screenshot
// of the session and the tail of the program's own output.
inline void reportFailure()
{
    static QByteArray reported;
    const QByteArray function = QByteArray(QTest::currentAppName()) + "::" + QTest::currentTestFunction();
    if (reported == function)
        return;
    reported = function;
    const char *testFunction = QTest::currentTestFunction();
    const QString folder = QStringLiteral(KANTREL_BINARY_DIR "/desktop-failures");
    QDir().mkpath(folder);
    const QString stem = folder + QLatin1Char('/') + QFileInfo(QString::fromLatin1(QTest::currentAppName())).fileName()
        + QLatin1Char('-')
        + QString::fromLatin1(testFunction);
    if (session().screenshot(stem + QStringLiteral(".png")))
        qWarning("screenshot: %s.png", qPrintable(stem));
    QFile log(Program::lastLog());
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray text = log.readAll();
        QFile::copy(Program::lastLog(), stem + QStringLiteral(".log"));
        qWarning("program output (last 3000 bytes):\n%s", text.right(3000).constData());
    }
}

// Writes the user's settings file before the program starts, as an
// earlier session of the user's would have left it. A journey names the
// terminal emulator it means: settings that do not set "Terminal" hold an
// empty one, so a program a preset starts in a window runs on the
// program's own console, whatever terminal the machine has installed.
inline void writeSettings(const QString &text)
{
    static const QRegularExpression terminal(QStringLiteral("^\\s*Terminal\\s*="),
                                             QRegularExpression::MultilineOption
                                                 | QRegularExpression::CaseInsensitiveOption);
    const QString options = QStringLiteral("[Options]\n");
    QString settings = text;
    if (!text.contains(terminal)) {
        settings = text.startsWith(options) ? options + QStringLiteral("Terminal=\n") + text.mid(options.size())
                                            : options + QStringLiteral("Terminal=\n\n") + text;
    }
    writeBytesMakingFolder(session().settingsPath(), settings.toUtf8());
}

} // namespace Desktop

// The main of a journey: the session is started before the test's own
// connection to its display (used for screenshots), and stopped after.
#define KANTREL_DESKTOP_MAIN(TestObject)                                                                              \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        const QString why = Desktop::session().start();                                                               \
        if (!why.isEmpty()) {                                                                                          \
            fprintf(stderr, "desktop session: %s\n", qPrintable(why));                                                \
            return 1;                                                                                                  \
        }                                                                                                              \
        qputenv("DISPLAY", Desktop::session().display().toLocal8Bit());                                               \
        qputenv("QT_QPA_PLATFORM", "xcb");                                                                             \
        qputenv("XDG_RUNTIME_DIR", Desktop::session().runtimeFolder().toLocal8Bit());                                 \
        QGuiApplication app(argc, argv);                                                                               \
        TestObject test;                                                                                               \
        const int result = QTest::qExec(&test, argc, argv);                                                           \
        Desktop::session().stop();                                                                                     \
        return result;                                                                                                 \
    }
