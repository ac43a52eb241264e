#include "app/mainwindow/startup.h"
#include "app/widgets/desktopintegration.h"
#include "app/widgets/dialogkeys.h"
#include "app/widgets/lazyiconstyle.h"
#include "app/presets/presetmodes.h"

#include "app/widgets/messages.h"
#include "core/system/singleinstance.h"
#include "core/system/terminationwatcher.h"
#include "core/system/appinfo.h"
#include "core/system/commandline.h"
#include "app/widgets/splashscreen.h"
#include "app/mainwindow/mainwindow.h"
#include "core/settings/settings.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace Startup {

namespace {
// Holds back a close of the main window that comes while the window is
// still being built (steps of the start let events through): the program's
// event loop does not run yet, so the window would go and the program stay,
// idle, with no window. The close is made once the window stands.
class CloseWhileBuilding : public QObject
{
public:
    CloseWhileBuilding(QWidget *window, bool *requested)
        : QObject(window)
        , m_requested(requested)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        *m_requested = true;
        event->ignore();
        return true;
    }

private:
    bool *m_requested;
};

// What a start says of a command line too long to hand over: the start of
// the path, its length, and why no file can have it.
QString tooLongToHandOver(const CommandLine &cl)
{
    const int shown = 120;
    const QString path = cl.text.size() > shown ? cl.text.left(shown) + QStringLiteral("…") : cl.text;
    const QString why = !cl.unreadable.name.isEmpty()
                            ? FileNames::unreadableNameText(cl.unreadable)
                            : QStringLiteral("The path is %1 bytes long; no path is longer than %2 bytes.")
                                  .arg(QLocale().toString(qlonglong(cl.text.toUtf8().size())),
                                       QLocale().toString(SingleInstance::MaxMessage));
    return QStringLiteral("Unable to open ") + path + QStringLiteral(".\r\n\r\n") + why;
}

} // namespace

int main(const QStringList &arguments)
{
    QList<QByteArray> bytes;
    bytes.reserve(arguments.size());
    for (const QString &argument : arguments)
        bytes << QFile::encodeName(argument);
    return run(bytes);
}

int run(const QList<QByteArray> &arguments)
{
    installDesktopIntegration();
    // Enter, Escape and the menu key alike in every window, also in the
    // quick preset runner and the Run Csound dialog shown alone.
    DialogKeys::install();
    // A request to end closes the main window the ordinary way. One that
    // comes while the window is still being built is acted on once it
    // stands; before there is a window, it also ends whatever is shown.
    TerminationWatcher watcher;
    bool running = false;
    bool endRequested = false;
    MainWindow *window = nullptr;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &watcher, [&] {
        if (running) {
            window->close();
            return;
        }
        endRequested = true;
        if (!window) {
            // The quick preset runner or the Run Csound dialog, and the
            // consoles of what they started.
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        }
    });
    const CommandLine cl = CommandLine::parse(arguments);

    switch (cl.mode) {
    case CommandLine::QuickPreset:
    case CommandLine::RunOnly:
        // Both modes work on one file, without the main window, and end when
        // their window closes; with no file they end at once.
        if (cl.text.isEmpty())
            return 0;
        return cl.mode == CommandLine::QuickPreset ? PresetModes::quickPreset(cl.text, cl.unreadable)
                                                   : PresetModes::runOnly(cl.text, cl.unreadable);
    case CommandLine::Editor:
    case CommandLine::NewInstance:
        break;
    }

    // Before the splash, which would cover the message.
    const QString settingsProblem = Settings::checkStore();
    if (!settingsProblem.isEmpty())
        Platform::showMessage(settingsProblem, Platform::MessageIcon::Warning);

    // Of any number of starts at once, one alone opens the window that
    // takes the second starts; the others hand their command lines to it.
    // A name on the path that cannot be read goes along with the path, so
    // that whichever editor gets it refuses it, never opening another file
    // whose name reads the same.
    const QString editorText = cl.editorText();
    SingleInstance::HandoverLock handoverLock;
    if (cl.mode == CommandLine::Editor && !Settings::readBool(SettingKey::MultipleInstances)) {
        switch (SingleInstance::claim(editorText, &handoverLock)) {
        case SingleInstance::Claim::HandedOver:
            return 0; // the running editor has it
        case SingleInstance::Claim::TooLong:
            // No file has such a name: the running editor is not kept busy
            // with it, and no window of its own opens for it.
            Platform::showMessage(tooLongToHandOver(cl), Platform::MessageIcon::Warning);
            return 1;
        case SingleInstance::Claim::Holder:
        case SingleInstance::Claim::OnItsOwn:
            break;
        }
    }

    LazyIconStyle::install();
    SplashScreen *splash = nullptr;
    if (Settings::readBool(SettingKey::Splash)) {
        splash = new SplashScreen;
        // Painted at once: the start goes on without serving events until
        // the opcode box fills, after the start-up document is read.
        splash->showPainted();
    }

    MainWindow main;
    main.takeHandoverLock(std::move(handoverLock));
    window = &main;
    // The splash stands in front of the main window, and of it only; init
    // closes it.
    if (splash)
        splash->setOwner(&main);
    auto *holdClose = new CloseWhileBuilding(&main, &endRequested);
    main.show();
    main.init(editorText, splash);
    delete holdClose;
    running = true;
    if (endRequested)
        QTimer::singleShot(0, &main, &QWidget::close);
    return QApplication::exec();
}

} // namespace Startup
