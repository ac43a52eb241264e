// Start-up with no file, against a minimal program that shows a QMainWindow
// holding a QsciScintilla (startup_window). Each run is a new process, kept
// until it is CPU-quiet (the window shown and what follows it done), then
// ended: its CPU time and peak memory as the kernel accounted them, and its
// time to the window shown, from the start of the process and from the start
// of its main(). The two programs take turns, the order alternating, in two
// kinds of start: a user's first (an empty home each time) and a settled
// user's (a home a start has used before: settings and caches in place).
// Each figure is the median of the rounds with its spread, and the ratio the
// median of the pairs' ratios; the load average is printed before and after.
// Both programs start on the offscreen platform and then on an X display of
// the bench's own (Xvfb, when installed): only a real display draws the
// buttons' images and serves a clipboard, whose costs the offscreen
// platform never meets.
//
// Run with "--editor", this program is the measured editor: it starts as
// Kantrel's own main() does (the same calls, then Startup::main with no
// arguments: settings check, splash, main window, its initialisation) and
// says "shown" once the main window has been exposed and painted.
//
// Usage: bench_startup [rounds] [platform...]   (default 7, offscreen xcb)
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/startup.h"
#include "core/settings/settingsstore.h"
#include "core/system/terminationwatcher.h"
#include "app/widgets/icons.h"
#include "app/widgets/sessionbus.h"
#include "processrun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Outside any namespace, as the resource macro needs.
static void initResources()
{
    Q_INIT_RESOURCE(kantrel);
}

namespace {

void say(const char *what, const QElapsedTimer &since)
{
    std::printf("%s %.3f\n", what, since.nsecsElapsed() / 1e6);
    std::fflush(stdout);
}

// Says "shown" once the main window's first expose has been handled, which
// paints the window: the expose is handed to the window here, and "shown"
// said when it returns, whenever the event loop comes to run anything else.
class ShownWatcher : public QObject
{
public:
    explicit ShownWatcher(const QElapsedTimer &since) : m_since(since) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_said && event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed() && qobject_cast<MainWindow *>(QWidget::find(window->winId()))) {
                m_said = true;
                static_cast<QObject *>(window)->event(event);
                say("shown", m_since);
                return true;
            }
        }
        return false;
    }

private:
    const QElapsedTimer &m_since;
    bool m_said = false;
};

int runEditor(int argc, char **argv)
{
    QElapsedTimer t;
    t.start();
    // What the program's main() does.
    TerminationWatcher::catchSignals();
    initResources();
    SessionBus::holdBack();
    QApplication app(argc, argv);
    SessionBus::release();
    QApplication::setApplicationName(QStringLiteral("Kantrel"));
    QApplication::setOrganizationName(QStringLiteral("Kantrel"));
    QApplication::setWindowIcon(Icons::programIcon());
    ShownWatcher watcher(t);
    app.installEventFilter(&watcher);
    return Startup::main({});
}

// An X server of the bench's own, on a display it picks itself.
class XServer
{
public:
    XServer()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        const QString displayFile = m_folder.filePath(QStringLiteral("display"));
        m_process.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>\"$1\""),
                         QStringLiteral("sh"), displayFile});
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && m_process.state() != QProcess::NotRunning) {
            QFile f(displayFile);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray text = f.readAll();
                if (text.endsWith('\n')) {
                    m_display = QLatin1Char(':') + QString::fromLatin1(text.trimmed());
                    break;
                }
            }
            QThread::msleep(50);
        }
    }
    ~XServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // ":N", or empty when no X server could start.
    QString display() const { return m_display; }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_display;
};

QString &display()
{
    static QString d;
    return d;
}

QString &platform()
{
    static QString p = QStringLiteral("offscreen");
    return p;
}

QProcessEnvironment homeEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("KANTREL_SETTINGS"), home + QStringLiteral("/Kantrel.ini"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    // A folder of its own for the hand-over socket: no running editor takes
    // the start over.
    QDir(home).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform());
    if (platform() == QLatin1String("xcb"))
        env.insert(QStringLiteral("DISPLAY"), display());
    // No clipboard manager, desktop theme or session of the machine's own.
    for (const char *name : {"WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER"})
        env.remove(QString::fromLatin1(name));
    return env;
}

void report(const char *what, const char *unit, const std::vector<double> &kantrel, const std::vector<double> &bare)
{
    using ProcessRun::spreadOf;
    std::vector<double> ratios;
    for (size_t i = 0; i < kantrel.size() && i < bare.size(); ++i)
        ratios.push_back(kantrel[i] / std::max(0.001, bare[i]));
    const auto k = spreadOf(kantrel), b = spreadOf(bare), r = spreadOf(ratios);
    std::printf("  %-22s Kantrel %7.1f %s [%.1f-%.1f]  bare %7.1f %s [%.1f-%.1f]  ratio %.2fx [%.2f-%.2f]\n", what,
                k.median, unit, k.low, k.high, b.median, unit, b.low, b.high, r.median, r.low, r.high);
}

} // namespace

namespace {
// The interleaved rounds on the current platform; 0, or 1 when a program did
// not report its window.
int measure(int rounds)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QStringLiteral(STARTUP_WINDOW_PROGRAM);
    // The settled user's home: a program that has run before, whose caches a
    // start has filled.
    QTemporaryDir settledHome;
    {
        QFile ini(settledHome.filePath(QStringLiteral("Kantrel.ini")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[Options]\nUsed=2\n") < 0)
            return 1;
    }
    const QProcessEnvironment settled = homeEnvironment(settledHome.path());
    ProcessRun::runUntilQuiet(self, {QStringLiteral("--editor")}, settled, true);

    std::printf("start-up with no file until the window is shown and CPU-quiet, %d interleaved rounds, platform %s%s\n",
                rounds, qPrintable(platform()),
                platform() == QLatin1String("xcb") ? qPrintable(QStringLiteral(" (Xvfb on %1)").arg(display())) : "");
    std::printf("load average before: %s\n", qPrintable(ProcessRun::loadAverage()));
    for (const bool first : {true, false}) {
        std::vector<double> kCpu, bCpu, kPeak, bPeak, kShown, bShown, kOwn, bOwn, kCode;
        double codeSize = 0;
        for (int r = 0; r < rounds; ++r) {
            QTemporaryDir emptyHome;
            const QProcessEnvironment env = first ? homeEnvironment(emptyHome.path()) : settled;
            const auto runKantrel = [&] {
                return ProcessRun::runUntilQuiet(self, {QStringLiteral("--editor")}, env, true);
            };
            const auto runBare = [&] { return ProcessRun::runUntilQuiet(bare, {QStringLiteral("--stay")}, env, true); };
            ProcessRun::Result k, b;
            if (r % 2 == 0) {
                k = runKantrel();
                b = runBare();
            } else {
                b = runBare();
                k = runKantrel();
            }
            if (k.shownMs < 0 || b.shownMs < 0) {
                std::printf("a program did not report its window\n");
                return 1;
            }
            kCpu.push_back(k.cpuMs);
            bCpu.push_back(b.cpuMs);
            kPeak.push_back(k.peakMb);
            bPeak.push_back(b.peakMb);
            kShown.push_back(k.shownMs);
            bShown.push_back(b.shownMs);
            kOwn.push_back(k.ownMs);
            bOwn.push_back(b.ownMs);
            kCode.push_back(k.codeKb);
            codeSize = k.codeSizeKb;
        }
        std::printf("%s\n", first ? "first start (empty home):" : "settled start (settings and caches in place):");
        report("CPU until quiet", "ms", kCpu, bCpu);
        report("peak memory", "MB", kPeak, bPeak);
        report("process to window", "ms", kShown, bShown);
        report("main() to window", "ms", kOwn, bOwn);
        // What the start left of the program's own code in memory: the
        // functions a start runs placed together keep it small.
        const auto code = ProcessRun::spreadOf(kCode);
        std::printf("  %-22s Kantrel %7.0f KB [%.0f-%.0f] of %.0f KB\n", "own code resident", code.median, code.low,
                    code.high, codeSize);
        std::fflush(stdout);
    }
    std::printf("load average after: %s\n", qPrintable(ProcessRun::loadAverage()));
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--editor") == 0)
        return runEditor(argc, argv);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QStringList platforms;
    for (int i = 2; i < argc; ++i)
        platforms << QString::fromLocal8Bit(argv[i]);
    if (platforms.isEmpty())
        platforms = {QStringLiteral("offscreen"), QStringLiteral("xcb")};
    std::unique_ptr<XServer> xserver;
    for (const QString &name : std::as_const(platforms)) {
        platform() = name;
        if (name == QLatin1String("xcb")) {
            xserver = std::make_unique<XServer>();
            display() = xserver->display();
            if (display().isEmpty()) {
                std::printf("no X server could start (Xvfb): no starts on the X platform\n");
                continue;
            }
        }
        if (const int failed = measure(rounds))
            return failed;
    }
    return 0;
}
