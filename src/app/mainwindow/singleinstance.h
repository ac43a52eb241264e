#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// The hand-over between a second start and the running editor. The running
// editor listens on a local socket named per user and per settings store; a
// second start connects, sends its command line in the message itself and
// waits for the receipt. Messages are handled one at a time in the order
// they arrive, so two quick second starts open both files in order.
namespace SingleInstance {

// The socket name shared by every instance that uses the same settings file.
QString serverName();

// Hands the command line to the running editor. True when an editor received
// it (the caller then ends); false when none is running.
bool handOver(const QString &commandLine, int timeoutMs = 3000);

} // namespace SingleInstance

class HandoverServer : public QObject
{
    Q_OBJECT
public:
    explicit HandoverServer(QObject *parent = nullptr);
    ~HandoverServer() override;

    // Starts listening; false (with errorString()) when the name cannot be taken.
    bool listen(const QString &name = SingleInstance::serverName());
    bool isListening() const;
    QString errorString() const;

Q_SIGNALS:
    // One second start's command line (may be empty: just come to the front).
    void handedOver(const QString &commandLine);

private:
    void onNewConnection();
    void readFrom(QLocalSocket *socket);
    QLocalServer *m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};
