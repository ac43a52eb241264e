// Start-up to the main window shown, against a minimal program that shows a
// QMainWindow holding a QsciScintilla. Each measurement starts a new
// process, from the moment it is started to the moment it says its window
// is exposed and painted; the two programs take turns in one run. Each
// program also says how long it took from the start of its main(), which
// leaves out what starting any process costs.
//
// Run with "--editor", this program is the measured editor: it starts as
// Kantrel's own main() does (the same calls, then Startup::main with no
// arguments: settings check, splash, main window, its initialisation) and
// says "shown" once the main window has been exposed and painted, then
// ends a moment later.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/startup.h"
#include "core/settings/settingsstore.h"
#include "core/system/terminationwatcher.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Outside any namespace, as the resource macro needs.
static void initResources()
{
    Q_INIT_RESOURCE(kantrel);
}

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void say(const char *what, const QElapsedTimer &since)
{
    std::printf("%s %.3f\n", what, since.nsecsElapsed() / 1e6);
    std::fflush(stdout);
}

// Says "shown" once the main window's first expose has been handled (and
// the window painted), then ends the program.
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
                QTimer::singleShot(0, qApp, [this] {
                    say("shown", m_since);
                    // What the program does once idle (keeping what it
                    // drew for the next start) has a moment to run; then
                    // it ends, whichever event loop runs.
                    QTimer::singleShot(300, qApp, [] { std::_Exit(0); });
                });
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kantrel"));
    QApplication::setOrganizationName(QStringLiteral("Kantrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/kantrel.svg")));
    ShownWatcher watcher(t);
    app.installEventFilter(&watcher);
    return Startup::main({});
}

struct Times {
    std::vector<double> wall; // from the start of the process
    std::vector<double> own;  // from the start of its main()
};

// Milliseconds to each line the program says.
Times measure(const QString &program, const QStringList &args, const QProcessEnvironment &env, int lines)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    Times at;
    while (int(at.wall.size()) < lines) {
        if (!p.canReadLine() && !p.waitForReadyRead(30000))
            break;
        while (p.canReadLine() && int(at.wall.size()) < lines) {
            const QList<QByteArray> words = p.readLine().trimmed().split(' ');
            at.wall.push_back(t.nsecsElapsed() / 1e6);
            at.own.push_back(words.value(1).toDouble());
        }
    }
    p.waitForFinished(30000);
    return at;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--editor") == 0)
        return runEditor(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KANTREL_SETTINGS"), dir.filePath(QStringLiteral("Kantrel.ini")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // A folder of its own for the hand-over socket: no running editor takes
    // the start over.
    QDir(dir.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> minimal, shown, minimalOwn, shownOwn;
    for (int round = 0; round < 21; ++round) {
        const Times m = measure(QStringLiteral(STARTUP_WINDOW_PROGRAM), {}, env, 1);
        const Times k = measure(self, {QStringLiteral("--editor")}, env, 1);
        if (m.wall.size() != 1 || k.wall.size() != 1) {
            std::printf("a program did not report its window\n");
            return 1;
        }
        minimal.push_back(m.wall[0]);
        shown.push_back(k.wall[0]);
        minimalOwn.push_back(m.own[0]);
        shownOwn.push_back(k.own[0]);
    }
    const auto report = [](const char *what, const std::vector<double> &minimal, const std::vector<double> &shown) {
        const double m = median(minimal), s = median(shown);
        std::printf("%s (median of 21): minimal %.1f ms, Kantrel %.1f ms, ratio %.2f\n", what, m, s, s / m);
    };
    report("new process to window shown", minimal, shown);
    report("main() to window shown", minimalOwn, shownOwn);
    return 0;
}
