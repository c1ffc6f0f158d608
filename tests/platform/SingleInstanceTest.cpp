#include "platform/SingleInstance.h"

#include "ImmutableFolder.h"
#include "LaterStart.h"
#include "platform/PathText.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using tarnwick::SingleInstance;
using Start = SingleInstance::Start;
using tarnwick::testing::LaterStart;
using tarnwick::testing::startLater;

Q_DECLARE_METATYPE(Start)

namespace {

// What a killed program leaves where its server listened: a socket file nobody answers.
void leaveDeadSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aLaterStartHandsItsLogsOver_data();
    void aLaterStartHandsItsLogsOver();
    void foldersAreIndependent();
    void theLockEndsWithTheProgram();
    void aSocketLeftByAKilledProgramIsReplaced();
    void whatStandsInTheLockFilesPlace_data();
    void whatStandsInTheLockFilesPlace();
    void aFolderThatCannotHoldALockRunsUnguarded();
    void aClosingProgramLosesNoHandOver();
    void aHolderThatDoesNotListen_data();
    void aHolderThatDoesNotListen();
    void aStrangersBytesAreIgnored_data();
    void aStrangersBytesAreIgnored();
    void serverNames();

private:
    std::string folder() const { return dir_->path().toStdString(); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void SingleInstanceTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void SingleInstanceTest::cleanup()
{
    dir_.reset();
}

void SingleInstanceTest::aLaterStartHandsItsLogsOver_data()
{
    QTest::addColumn<QStringList>("logs");
    QTest::addRow("none: only the window is wanted") << QStringList {};
    QTest::addRow("one") << QStringList { "/card/LOG0001.CSV" };
    QTest::addRow("several, in order") << QStringList { "/card/b.csv", "/card/a.csv", "/card/b.csv" };
    QTest::addRow("blanks, a line break, accents") << QStringList { "/my card/lo\ng.csv", "/données/é.csv" };
}

void SingleInstanceTest::aLaterStartHandsItsLogsOver()
{
    QFETCH(QStringList, logs);
    SingleInstance first(folder());
    QCOMPARE(first.start({}), Start::First);
    QSignalSpy handed(&first, &SingleInstance::logsHandedOver);

    QCOMPARE(startLater(folder(), logs), Start::HandedOver);
    // Told it has them only once it has them.
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed[0][0].toStringList(), logs);

    // And again: the first keeps listening; a name that is not UTF-8 arrives as its bytes.
    const std::string latin1 = "/card/M\xe4rz.csv";
    QCOMPARE(startLater(folder(), { tarnwick::toQtPath(latin1) }), Start::HandedOver);
    QCOMPARE(handed.size(), 2);
    QCOMPARE(handed[1][0].toStringList().size(), 1);
    QCOMPARE(tarnwick::fromQtPath(handed[1][0].toStringList()[0]), latin1);
}

void SingleInstanceTest::foldersAreIndependent()
{
    QTemporaryDir other;
    SingleInstance first(folder());
    SingleInstance elsewhere(other.path().toStdString());
    QCOMPARE(first.start({}), Start::First);
    QCOMPARE(elsewhere.start({}, 200), Start::First);
}

void SingleInstanceTest::theLockEndsWithTheProgram()
{
    auto first = std::make_unique<SingleInstance>(folder());
    QCOMPARE(first->start({}), Start::First);
    first.reset();
    SingleInstance next(folder());
    QCOMPARE(next.start({}, 200), Start::First);
    // The lock file stays: taking it away could let two programs lock two files.
    QVERIFY(QFile::exists(dir_->filePath(".tarnwick.lock")));
}

void SingleInstanceTest::aSocketLeftByAKilledProgramIsReplaced()
{
    const QString name = SingleInstance::serverName(
        QDir(dir_->path()).canonicalPath().toStdString(), ::getuid(), QDir::tempPath());
    leaveDeadSocket(name);
    QVERIFY(QFile::exists(name));

    SingleInstance first(folder());
    QCOMPARE(first.start({}), Start::First);
    QSignalSpy handed(&first, &SingleInstance::logsHandedOver);
    QCOMPARE(startLater(folder(), { "/card/x.csv" }), Start::HandedOver);
    QCOMPARE(handed.size(), 1);
}

void SingleInstanceTest::whatStandsInTheLockFilesPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Start>("expected");
    QTest::addRow("a link to the user's file") << "link" << Start::First;
    QTest::addRow("a link to nowhere") << "dangling" << Start::First;
    QTest::addRow("a second name of the user's file") << "hard link" << Start::First;
    QTest::addRow("a FIFO") << "fifo" << Start::First;
    QTest::addRow("a folder") << "folder" << Start::Refused;
}

void SingleInstanceTest::whatStandsInTheLockFilesPlace()
{
    QFETCH(QString, kind);
    QFETCH(Start, expected);
    const QByteArray lock = QFile::encodeName(dir_->filePath(".tarnwick.lock"));
    const QString precious = dir_->filePath("precious.txt");
    const QString nowhere = dir_->filePath("nowhere");
    QFile file(precious);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the user's own");
    file.close();
    if (kind == "link")
        QVERIFY(QFile::link(precious, lock));
    else if (kind == "dangling")
        QVERIFY(QFile::link(nowhere, lock));
    else if (kind == "hard link")
        QCOMPARE(::link(QFile::encodeName(precious).constData(), lock.constData()), 0);
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(lock.constData(), 0644), 0);
    else
        QVERIFY(QDir(dir_->path()).mkpath(".tarnwick.lock/inside"));

    SingleInstance first(folder());
    QCOMPARE(first.start({}), expected);
    // Nothing written through the link or into the other name; nothing made where it points.
    QFile readBack(precious);
    QVERIFY(readBack.open(QIODevice::ReadOnly));
    QCOMPARE(readBack.readAll(), QByteArray("the user's own"));
    QVERIFY(!QFileInfo::exists(nowhere));

    if (expected == Start::Refused) {
        // The folder is somebody's: it stays, and the start says why it cannot run.
        QVERIFY(QFileInfo(dir_->filePath(".tarnwick.lock/inside")).isDir());
        QVERIFY2(first.reason().find("is a folder") != std::string::npos, first.reason().c_str());
        QCOMPARE(startLater(folder(), {}, 200), Start::Refused);
        return;
    }
    // A plain lock file took its place, and it guards the folder.
    struct stat info { };
    QCOMPARE(::lstat(lock.constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(static_cast<int>(info.st_nlink), 1);
    QSignalSpy handed(&first, &SingleInstance::logsHandedOver);
    QCOMPARE(startLater(folder(), { "/card/x.csv" }, 1000), Start::HandedOver);
    QCOMPARE(handed.size(), 1);
}

void SingleInstanceTest::aFolderThatCannotHoldALockRunsUnguarded()
{
    // As root a read-only folder is still writable; an immutable one is not.
    QVERIFY(QDir(dir_->path()).mkdir(".tarnwick.lock"));
    const tarnwick::test::ImmutableFolder locked(folder());
    if (!locked.done())
        QSKIP("cannot make a folder immutable here");
    SingleInstance first(folder());
    SingleInstance second(folder());
    QCOMPARE(first.start({}), Start::Unguarded);
    QCOMPARE(second.start({}), Start::Unguarded);
    QVERIFY2(first.reason().find("read-only") != std::string::npos, first.reason().c_str());
}

void SingleInstanceTest::aClosingProgramLosesNoHandOver()
{
    // A program busy closing reads nothing: the later start's logs wait in the socket's
    // queue until it is gone. Then the later start runs on its own.
    auto first = std::make_unique<SingleInstance>(folder());
    QCOMPARE(first->start({}), Start::First);
    QSignalSpy handed(first.get(), &SingleInstance::logsHandedOver);
    LaterStart later(folder(), { "/card/y.csv" }, 5000);
    QThread::msleep(300);
    first.reset();
    QCOMPARE(later.result(), Start::First);
    QCOMPARE(handed.size(), 0);

    // One that stopped listening before it began to close is waited for, not handed to.
    SingleInstance closing(folder());
    QCOMPARE(closing.start({}), Start::First);
    closing.stopListening();
    QCOMPARE(startLater(folder(), { "/card/x.csv" }, 500), Start::NoAnswer);
}

void SingleInstanceTest::aHolderThatDoesNotListen_data()
{
    QTest::addColumn<bool>("letsGo");
    QTest::addColumn<Start>("expected");
    QTest::addRow("still holding it") << false << Start::NoAnswer;
    QTest::addRow("ends while the later start waits") << true << Start::First;
}

void SingleInstanceTest::aHolderThatDoesNotListen()
{
    QFETCH(bool, letsGo);
    QFETCH(Start, expected);
    // A program that holds the folder but has not named a server yet.
    const int holder = ::open(
        (dir_->filePath(".tarnwick.lock")).toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    std::thread ending;
    if (letsGo)
        ending = std::thread([holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::close(holder);
        });

    SingleInstance later(folder());
    QCOMPARE(later.start({ "/card/x.csv" }, 1500), expected);
    if (ending.joinable())
        ending.join();
    else
        ::close(holder);
}

void SingleInstanceTest::aStrangersBytesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("not ours") << QByteArray("GET / HTTP/1.0\r\n\r\n");
    QTest::addRow("fewer logs than said") << QByteArray("tarnwick-logs 2\n/a.csv\0", 23);
    QTest::addRow("a log cut short") << QByteArray("tarnwick-logs 1\n/a.csv");
    QTest::addRow("nothing") << QByteArray();
}

void SingleInstanceTest::aStrangersBytesAreIgnored()
{
    QFETCH(QByteArray, bytes);
    SingleInstance first(folder());
    QCOMPARE(first.start({}), Start::First);
    QSignalSpy handed(&first, &SingleInstance::logsHandedOver);
    QFile lock(dir_->filePath(".tarnwick.lock"));
    QVERIFY(lock.open(QIODevice::ReadOnly));
    QLocalSocket socket;
    socket.connectToServer(QFile::decodeName(lock.readAll()));
    QVERIFY(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    QTest::qWait(300);
    QCOMPARE(handed.size(), 0);

    // The server goes on answering its own.
    QCOMPARE(startLater(folder(), { "/a.csv" }), Start::HandedOver);
    QCOMPARE(handed.size(), 1);
}

void SingleInstanceTest::serverNames()
{
    const QString name = SingleInstance::serverName("/home/ann/Tarnwick", 1000, "/tmp");
    QVERIFY2(name.startsWith("/tmp/tarnwick-1000-"), qPrintable(name));
    QCOMPARE(name, SingleInstance::serverName("/home/ann/Tarnwick", 1000, "/tmp"));
    QVERIFY(name != SingleInstance::serverName("/home/ann/Tarnwick2", 1000, "/tmp"));
    QVERIFY(name != SingleInstance::serverName("/home/ann/Tarnwick", 1001, "/tmp"));
    // However long the folder's path, the name fits a socket address.
    const std::string deep = "/home/ann/" + std::string(300, 'x');
    QVERIFY(SingleInstance::serverName(deep, 1000, "/tmp").size() < 60);
    // A temporary folder too deep for one is left for /tmp.
    const QString deepTemp = "/var/" + QString(90, 'y');
    QVERIFY(SingleInstance::serverName("/a", 1000, deepTemp).startsWith("/tmp/tarnwick-1000-"));
    QVERIFY(SingleInstance::serverName("/a", 1000, "/run/user/1000").startsWith("/run/user/1000/"));
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
