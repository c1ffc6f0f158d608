// The real program, started as a user or the file manager starts it.
#include "QtTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick::testing;

namespace {

constexpr int kStartMs = 60000;

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Ends a program that is still running, the hard way if it must.
void stop(QProcess& program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void aSecondStartHandsItsLogOverAndAKilledOneBlocksNothing();
};

void ProgramTest::aSecondStartHandsItsLogOverAndAKilledOneBlocksNothing()
{
    // The program in a folder of its own: its js folder and lock file go there.
    QTemporaryDir programDir;
    QTemporaryDir work;
    const QString tarnwick = programDir.filePath("tarnwick");
    QVERIFY(QFile::copy(TARNWICK_EXECUTABLE, tarnwick));
    QVERIFY(QFile::copy(TARNWICK_SAMPLES_DIR "/LOG0001.CSV", work.filePath("LOG0001.CSV")));
    const QString lock = programDir.filePath(".tarnwick.lock");
    const QString page = programDir.filePath("js/Battery-Volts.htm");
    const QString hidden = programDir.filePath(".hidden");

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(tarnwick, {});
    QVERIFY(first.waitForStarted());
    // Listening once it names its server in the lock file; the window follows.
    QVERIFY(waitFor([&] { return QFileInfo(lock).size() > 0 && QFile::exists(hidden); }, kStartMs));
    // Start-up marks js hidden; a second start that ran its own start-up would again.
    QVERIFY(QFile::remove(hidden));

    QProcess second;
    second.setWorkingDirectory(work.path());
    second.start(tarnwick, { "LOG0001.CSV" });
    QVERIFY(second.waitForFinished(kStartMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The first window charts the log, named in full: the chart's title has its date.
    QVERIFY(waitFor([&] { return readBytes(page).find("14/03/2021") != std::string::npos; }, kStartMs));
    QVERIFY(!QFile::exists(hidden));
    QCOMPARE(first.state(), QProcess::Running);

    // Killed, the first leaves its lock file and socket behind; neither blocks the next.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(QFile::remove(page));
    QProcess third;
    third.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    third.start(tarnwick, { work.filePath("LOG0001.CSV") });
    QVERIFY(third.waitForStarted());
    QVERIFY(waitFor([&] { return readBytes(page).find("14/03/2021") != std::string::npos; }, kStartMs));
    QVERIFY(QFile::exists(hidden));
    QCOMPARE(third.state(), QProcess::Running);
    stop(third);
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "ProgramTest.moc"
