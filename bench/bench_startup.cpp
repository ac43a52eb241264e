// Start-up to the main window shown, against a minimal program that shows a
// QMainWindow holding a QsciScintilla. Each measurement starts a new
// process, from the moment it is started to the moment it says its window
// is exposed; the two programs take turns in one run. Each program also
// says how long it took from the start of its main(), which leaves out
// what starting any process costs.
//
// Run with "--editor", this program is the measured editor: it starts as
// Kantrel does (splash, main window, its initialisation) and says "shown"
// when the main window is exposed and "ready" when the initialisation ends.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/splashscreen.h"
#include "app/mainwindow/startup.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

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

int runEditor(int argc, char **argv)
{
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kantrel"));
    QApplication::setOrganizationName(QStringLiteral("Kantrel"));
    Startup::setCommandLineText(QString());
    if (Settings::readBool(SettingKey::Splash)) {
        auto *splash = new SplashScreen;
        Startup::setSplash(splash);
        splash->show();
        splash->repaint();
    }
    MainWindow w;
    w.show();
    w.repaint();
    (void)QTest::qWaitForWindowExposed(&w);
    QCoreApplication::processEvents();
    say("shown", t);
    w.init();
    QCoreApplication::processEvents();
    say("ready", t);
    return 0;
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
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> minimal, shown, ready, minimalOwn, shownOwn, readyOwn;
    for (int round = 0; round < 21; ++round) {
        const Times m = measure(QStringLiteral(STARTUP_WINDOW_PROGRAM), {}, env, 1);
        const Times k = measure(self, {QStringLiteral("--editor")}, env, 2);
        if (m.wall.size() != 1 || k.wall.size() != 2) {
            std::printf("a program did not report its window\n");
            return 1;
        }
        minimal.push_back(m.wall[0]);
        shown.push_back(k.wall[0]);
        ready.push_back(k.wall[1]);
        minimalOwn.push_back(m.own[0]);
        shownOwn.push_back(k.own[0]);
        readyOwn.push_back(k.own[1]);
    }
    const auto report = [](const char *what, const std::vector<double> &minimal, const std::vector<double> &shown,
                           const std::vector<double> &ready) {
        const double m = median(minimal), s = median(shown), r = median(ready);
        std::printf("%s (median of 21): minimal %.1f ms, Kantrel %.1f ms, ratio %.2f; "
                    "to the end of its initialisation %.1f ms, ratio %.2f\n",
                    what, m, s, s / m, r, r / m);
    };
    report("new process to window shown", minimal, shown, ready);
    report("main() to window shown", minimalOwn, shownOwn, readyOwn);
    return 0;
}
