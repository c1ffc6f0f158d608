#include "platform/SingleInstance.h"

#include "platform/PathText.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr const char* kLockFileName = ".tarnwick.lock";
// "tarnwick-logs <count>\n", then each log's path bytes ended by a NUL.
constexpr const char* kHandOverHead = "tarnwick-logs ";
// More than any list of paths; a peer that sends more is not one of ours.
constexpr qsizetype kMostHandOverBytes = 16 * 1024 * 1024;
constexpr int kHandOverWaitMs = 10000;
constexpr int kRetryMs = 100;

QByteArray handOverMessage(const QStringList& logs)
{
    QByteArray message = kHandOverHead + QByteArray::number(logs.size()) + '\n';
    for (const QString& log : logs)
        message += QFile::encodeName(log) + '\0';
    return message;
}

// Nothing when the message is not whole.
std::optional<QStringList> readHandOver(const QByteArray& message)
{
    const qsizetype lineEnd = message.indexOf('\n');
    if (!message.startsWith(kHandOverHead) || lineEnd < 0)
        return std::nullopt;
    bool ok = false;
    const qsizetype count
        = message.mid(qstrlen(kHandOverHead), lineEnd - qstrlen(kHandOverHead)).toLongLong(&ok);
    if (!ok || count < 0)
        return std::nullopt;
    QStringList logs;
    qsizetype at = lineEnd + 1;
    while (at < message.size()) {
        const qsizetype end = message.indexOf('\0', at);
        if (end < 0)
            return std::nullopt;
        logs << QFile::decodeName(message.mid(at, end - at));
        at = end + 1;
    }
    if (logs.size() != count)
        return std::nullopt;
    return logs;
}

std::string canonicalFolder(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(folder, error);
    return error ? folder : canonical.string();
}

} // namespace

SingleInstance::SingleInstance(std::string programFolder, QObject* parent)
    : QObject(parent)
    , programFolder_(std::move(programFolder))
{
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection())
            receive(socket);
    });
}

SingleInstance::~SingleInstance()
{
    server_.close();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

std::string SingleInstance::lockFilePath(const std::string& programFolder)
{
    return programFolder + (programFolder.ends_with('/') ? "" : "/") + kLockFileName;
}

QString SingleInstance::serverName(
    const std::string& canonicalFolder, unsigned userId, const QString& tempFolder)
{
    const QByteArray hash
        = QCryptographicHash::hash(QByteArray::fromStdString(canonicalFolder), QCryptographicHash::Sha256)
              .toHex()
              .left(24);
    const QString name = QStringLiteral("tarnwick-%1-%2").arg(userId).arg(QString::fromLatin1(hash));
    const QString inTemp = QDir(tempFolder).filePath(name);
    // A socket's address holds sizeof(sun_path) bytes with the terminating NUL.
    if (QFile::encodeName(inTemp).size() < static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
        return inTemp;
    return QStringLiteral("/tmp/") + name;
}

SingleInstance::Start SingleInstance::start(const QStringList& logs, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (tryLock()) {
        case Lock::Taken:
            listen();
            return Start::First;
        case Lock::Unavailable:
            return Start::Unguarded;
        case Lock::Held:
            break;
        }
        // The running program names its server in the lock file once it listens.
        if (handOver(logs))
            return Start::HandedOver;
        if (deadline.hasExpired())
            return Start::NoAnswer;
        QThread::msleep(kRetryMs);
    }
}

SingleInstance::Lock SingleInstance::tryLock()
{
    if (lockFd_ < 0) {
        // Close-on-exec: a text editor or browser process started later must not keep
        // the folder locked after this program has ended.
        lockFd_ = ::open(lockFilePath(programFolder_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd_ < 0)
            return Lock::Unavailable;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
        return Lock::Taken;
    return errno == EWOULDBLOCK ? Lock::Held : Lock::Unavailable;
}

void SingleInstance::listen()
{
    const QString name = serverName(canonicalFolder(programFolder_), ::getuid(), QDir::tempPath());
    // Holding the lock, any socket of that name is left from a program that was killed.
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name))
        return;
    // Should the name not be written, later starts find no one to answer them and say so.
    const QByteArray written = QFile::encodeName(server_.fullServerName());
    [[maybe_unused]] const bool named = ::ftruncate(lockFd_, 0) == 0
        && ::pwrite(lockFd_, written.data(), static_cast<size_t>(written.size()), 0) == written.size();
}

bool SingleInstance::handOver(const QStringList& logs)
{
    char name[4096];
    const ssize_t length = ::pread(lockFd_, name, sizeof name, 0);
    if (length <= 0)
        return false;
    QLocalSocket socket;
    socket.connectToServer(QFile::decodeName(QByteArray(name, length)), QIODevice::WriteOnly);
    if (!socket.waitForConnected(1000))
        return false;
    const QByteArray message = handOverMessage(logs);
    if (socket.write(message) != message.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kHandOverWaitMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kHandOverWaitMs);
    return true;
}

void SingleInstance::receive(QLocalSocket* socket)
{
    auto message = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, message] {
        *message += socket->readAll();
        if (message->size() > kMostHandOverBytes)
            socket->abort();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, message] {
        *message += socket->readAll();
        const auto logs = readHandOver(*message);
        socket->deleteLater();
        if (logs)
            emit logsHandedOver(*logs);
    });
    // A peer that never finishes is dropped.
    QTimer::singleShot(kHandOverWaitMs, socket, [socket] { socket->abort(); });
}

} // namespace tarnwick
