#pragma once

#include <QString>

// The hand-over between a second start and the running editor. The running
// editor listens on a Unix-domain socket in a folder only its user may enter;
// a second start checks that folder and the socket before it connects, sends
// its command line in the message itself and waits for the receipt.
//
// The exchange is: the sender's message (a 32-bit big-endian byte count, then
// the command line in UTF-8, in the editor's form of CommandLine::editorText,
// which carries a name on the path that cannot be read), the receiver's
// receipt (one byte), the sender's go-ahead (one byte). The receiver acts
// only on the go-ahead, and the sender sends it only once the receipt came;
// a sender that gave up (or was stopped) never sends it and the receiver
// drops the message, so a file is never opened twice. A start waits for the
// receipt as long as the editor it talks to lives, however busy that editor
// is, so it never opens a window beside a live one.
namespace SingleInstance {

// The byte the receiver answers a whole message with, and the byte the
// sender confirms it with.
constexpr char Receipt = 'K';
constexpr char GoAhead = 'Y';
// The longest command line a message may carry, in bytes: as long as a path
// can be. A longer one is not sent, and the receiver refuses it.
constexpr int MaxMessage = 4096;

// The folder that holds the socket and its lock: XDG_RUNTIME_DIR when it is a
// folder of this user's that no one else may enter; otherwise "kantrel-" and
// the user id in the temporary folder, created with mode 0700 when create is
// set and it is missing. Empty, with the reason in error, when the folder
// found is not a folder, belongs to another user or lets others in.
QString runtimeFolder(bool create, QString *error = nullptr);

// The socket's and the lock's paths in that folder, named after the settings
// file so that instances with different settings do not meet. Empty when
// there is no usable folder.
QString socketPath(bool create = false, QString *error = nullptr);
QString lockPath(bool create = false, QString *error = nullptr);
// The file every running editor holds a shared lock on (see HandoverServer).
QString presencePath(bool create = false, QString *error = nullptr);
// One of the lock files above, opened (made 0600 when missing, a link never
// followed); -1 when it cannot be, or is not this user's own plain file, and
// error says why.
int openLockFile(const QString &path, QString *error = nullptr);

// True while an editor of these settings runs and takes second starts, or
// stands by to take them over from one that is ending.
bool editorIsPresent();

// The lock on the hand-over that a start holds from the moment it is chosen
// to take the second starts until its editor listens (HandoverServer takes
// it over). Let go when it is destroyed, and by the system when the
// process ends, however it ends.
class HandoverLock
{
public:
    HandoverLock() = default;
    explicit HandoverLock(int fd) : m_fd(fd) {}
    ~HandoverLock();
    HandoverLock(HandoverLock &&other) noexcept : m_fd(other.release()) {}
    HandoverLock &operator=(HandoverLock &&other) noexcept;
    HandoverLock(const HandoverLock &) = delete;
    HandoverLock &operator=(const HandoverLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // The locked file's descriptor, now the caller's to close.
    int release();

private:
    int m_fd = -1;
};

// What a start of the editor comes to (see claim).
enum class Claim {
    HandedOver, // the running editor took the command line: the start ends
    Holder,     // this start takes the second starts: it opens the window
    OnItsOwn,   // no hand-over can be made: it opens a window of its own
    TooLong,    // an editor runs, but the command line is longer than any
                // path (MaxMessage): it is not handed over, and no window opens
};

// How long a start waits for the start that holds the hand-over to listen.
constexpr int HolderWaitMs = 30000;

// Decides, for a start of the editor, whether it hands its command line to
// another editor or opens the window that takes the second starts. The
// choice is made under the lock, so of any number of starts at once one
// alone becomes the holder; every other one waits for it to listen and hands
// its command line to it. An editor that listens gets the command line, and
// its receipt is waited for as long as that editor lives (busy reading a
// large file, or stopped); one that lets the connection go before it
// answers (its window closing, or making room for others) is offered the
// command line again. While the lock is held and no one listens yet, the
// holder is starting and is waited for, for waitMs at most; where the lock
// is free but an editor stands by to take the name over, that editor is
// waited for. A holder that ends lets the lock go with its process, and a
// start waiting for it takes it in turn.
Claim claim(const QString &commandLine, HandoverLock *lock, int waitMs = HolderWaitMs);

// Hands the command line to the running editor within the time. True when
// the editor took it (the caller then ends); false when no editor runs, when
// the folder or the socket belongs to someone else, when the command line is
// too long, and when the editor did not answer within the time (it then
// drops the message). While no one listens but an editor is present (it is
// taking the name over from one that ended), the sender waits for it within
// the time.
bool handOver(const QString &commandLine, int timeoutMs = 3000);

} // namespace SingleInstance
