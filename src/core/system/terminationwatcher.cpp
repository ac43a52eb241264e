/*
 * Carries termination signals from the handler into the event loop through a socket pair: the
 * handler writes one byte to one end, and a notifier on the other end reads it and emits
 * terminationRequested.
 */
#include "core/system/terminationwatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_fds[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_fds[0], &c, 1);
}
}

void TerminationWatcher::catchSignals()
{
    // The pair is made only once, so a watcher built after catchSignals still finds bytes written
    // before it existed.
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0)
        return;
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

TerminationWatcher::TerminationWatcher(QObject *parent)
    : QObject(parent)
{
    catchSignals();
    if (g_fds[1] < 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::readSignal);
}

TerminationWatcher::~TerminationWatcher()
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

void TerminationWatcher::readSignal()
{
    char c;
    // One byte per activation; unread bytes keep the notifier active, so each caught signal emits
    // once.
    [[maybe_unused]] ssize_t n = ::read(g_fds[1], &c, 1);
    Q_EMIT terminationRequested();
}
