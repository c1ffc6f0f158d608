#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

class QLocalSocket;

namespace tarnwick {

/// One running program per program folder: the first start holds a lock on a file in the
/// folder and listens; a later start from that folder hands its logs to it instead of
/// running. The lock goes with the process, so a killed program never blocks the next.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First, ///< this program holds the folder and listens for later starts
        Unguarded, ///< no lock to be had (read-only folder, no locks there): run anyway
        HandedOver, ///< the program that holds the folder has taken the logs
        NoAnswer, ///< a program holds the folder but could not be reached
        Refused, ///< something that is not a lock file stands in its place: see reason()
    };

    explicit SingleInstance(std::string programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// Becomes the folder's program, or hands `logs` (absolute paths) to the one running
    /// there; waits up to `timeoutMs` for one that is still starting up.
    Start start(const QStringList& logs, int timeoutMs = 5000);

    /// Why the start was refused, or why it runs unguarded; empty otherwise.
    const std::string& reason() const { return reason_; }

    /// Stops answering later starts, which then wait for this program to end and run on
    /// their own; called before the program begins to close.
    void stopListening();

    /// The file whose lock marks the folder as taken; it also names the running
    /// program's server.
    static std::string lockFilePath(const std::string& programFolder);
    /// The local server's full name for a folder: from a hash of its canonical path and
    /// the user id, in `tempFolder` unless that makes it too long for a socket address.
    static QString serverName(const std::string& canonicalFolder, unsigned userId, const QString& tempFolder);

signals:
    /// A later start handed over `logs`; none when it only asked for the window.
    void logsHandedOver(const QStringList& logs);

private:
    enum class Lock { Taken, Held, Unavailable, Refused };
    Lock tryLock();
    void listen();
    bool handOver(const QStringList& logs);
    void receive(QLocalSocket* socket);

    Lock openLock();

    std::string programFolder_;
    std::string reason_;
    int lockFd_ = -1;
    bool listening_ = false;
    QLocalServer server_;
};

} // namespace tarnwick
