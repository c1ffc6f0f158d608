// How far a load is, as the window shows it: at once, then no more often than it can be read.
#include "app/ProgressReports.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <thread>

class ProgressReportsTest : public QObject {
    Q_OBJECT
private slots:
    void theFirstShowsAtOnceThenTheLatestAfterAPause();
    void reportsFromTheLoadsThreadShowOnTheWindowsThread();
    void aFinishedLoadShowsNothingMore();
};

using tarnwick::ProgressReports;

void ProgressReportsTest::theFirstShowsAtOnceThenTheLatestAfterAPause()
{
    QObject window;
    QStringList shown;
    QElapsedTimer clock;
    qint64 latestAt = 0;
    ProgressReports progress(window, [&](const QString& text) {
        shown << text;
        latestAt = clock.elapsed();
    });
    clock.start();
    progress.report("Reading 1 of 3 logs...");
    QCoreApplication::processEvents();
    QCOMPARE(shown, QStringList { "Reading 1 of 3 logs..." });
    const qint64 firstAt = latestAt;
    // Reported faster than anyone reads: only the latest of them shows, after the pause.
    progress.report("Reading 2 of 3 logs...");
    progress.report("Reading 3 of 3 logs...");
    progress.report("Converting the readings... 40%");
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(shown.back(), "Converting the readings... 40%");
    QVERIFY2(latestAt - firstAt >= ProgressReports::kIntervalMs - 1,
        qPrintable(QString::number(latestAt - firstAt)));
    QTest::qWait(2 * ProgressReports::kIntervalMs);
    QCOMPARE(shown.size(), 2);
}

void ProgressReportsTest::reportsFromTheLoadsThreadShowOnTheWindowsThread()
{
    QObject window;
    QStringList shown;
    bool onWindowsThread = true;
    ProgressReports progress(window, [&](const QString& text) {
        onWindowsThread = onWindowsThread && QThread::currentThread() == window.thread();
        shown << text;
    });
    std::thread load([&] {
        for (int percent = 0; percent <= 100; ++percent)
            progress.report("Converting the readings... " + std::to_string(percent) + "%");
    });
    load.join();
    QTRY_COMPARE(shown.isEmpty() ? QString() : shown.back(), "Converting the readings... 100%");
    QVERIFY(onWindowsThread);
    QVERIFY2(shown.size() <= 2, qPrintable(shown.join(" | ")));
}

void ProgressReportsTest::aFinishedLoadShowsNothingMore()
{
    QObject window;
    QStringList shown;
    {
        ProgressReports progress(window, [&](const QString& text) { shown << text; });
        progress.report("Reading 1 of 2 logs...");
        QCoreApplication::processEvents();
        // On its way when the load ends: the status line the command sets must stay.
        progress.report("Reading 2 of 2 logs...");
    }
    QTest::qWait(2 * ProgressReports::kIntervalMs);
    QCOMPARE(shown, QStringList { "Reading 1 of 2 logs..." });
}

QTEST_GUILESS_MAIN(ProgressReportsTest)
#include "ProgressReportsTest.moc"
