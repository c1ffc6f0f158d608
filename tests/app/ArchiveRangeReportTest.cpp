// The report of an archive's range of days, with the history's verdicts on them: from
// tarnwick-chart --archive --from --to, and from the window that charts the range.
#include "GeneratedLog.h"
#include "QtTestSupport.h"
#include "ReportFixture.h"
#include "app/ArchiveCommands.h"
#include "app/EventsPanel.h"
#include "app/Unit1.h"
#include "archive/ArchiveRange.h"
#include "platform/BrowserView.h"

#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick::testing;
using tarnwick::TForm1;

namespace {

// A day charged too high: 15.5 V for five minutes after its one start.
std::string overChargedDay()
{
    tarnwick::test::GeneratedLog log(3, 6, 2024, 0, 0, 0);
    log.hold(12.6, 3600).reading(10.1).reading(9.8).reading(10.6).hold(15.5, 300).hold(14.3, 600);
    log.hold(12.6, 86400 - 3600 - 3 - 300 - 600);
    return log.text();
}

} // namespace

class ArchiveRangeReportTest : public ReportFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(makeCard());
    }

    void archiveRangeReportCarriesTheHistory_data();
    void archiveRangeReportCarriesTheHistory();
    void archiveRangeReportRefusesBadRanges_data();
    void archiveRangeReportRefusesBadRanges();
    void windowReportsTheArchiveRangeItCharts();

private:
    // An archive of the two days of the card and a third day charged too high, made once.
    QString archive();

    QTemporaryDir archiveDir_;
};

QString ArchiveRangeReportTest::archive()
{
    const QString folder = archiveDir_.filePath(QStringLiteral("archive"));
    if (QDir(folder).exists())
        return folder;
    const QString card = archiveDir_.filePath(QStringLiteral("card"));
    QDir().mkpath(card);
    for (const QString& log : logs_)
        QFile::copy(log, card + '/' + QFileInfo(log).fileName());
    writeBytes(card + QStringLiteral("/LOG0003.CSV"), overChargedDay());
    const Run imported = chartTool({ QStringLiteral("--archive"), folder, QStringLiteral("--import"), card });
    if (imported.status != 0)
        qWarning("%s%s", qPrintable(imported.out), qPrintable(imported.err));
    return folder;
}

void ArchiveRangeReportTest::archiveRangeReportCarriesTheHistory_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("saysNot");
    const QString over = QStringLiteral("15.5 V for 5 minutes on 03/06: over-voltage");
    QTest::newRow("the days charged too high")
        << "02/06/2024"
        << "03/06/2024" << QStringList { "LOG0002.CSV", "LOG0003.CSV" }
        << QStringList { "Span: 02/06/2024 00:00:00 \u2013 03/06/2024 23:59:59 (1 d 23 h)",
               "the days from 02/06/2024 to 03/06/2024", "What the archive's history says", over }
        << QStringList { "LOG0001.CSV", "Nothing amiss in the archive's days." };
    // The history's verdicts are those of the days reported, not of the whole archive.
    QTest::newRow("a day without fault")
        << "01/06/2024"
        << "01/06/2024" << QStringList { "LOG0001.CSV" }
        << QStringList { "Span: 01/06/2024 00:00:00 \u2013 01/06/2024 "
                         "23:59:59 (23 h 59 min)",
               "the days from 01/06/2024 to 01/06/2024", "Nothing amiss in the archive's days." }
        << QStringList { "LOG0002.CSV", "LOG0003.CSV", over };
}

void ArchiveRangeReportTest::archiveRangeReportCarriesTheHistory()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, logs);
    QFETCH(QStringList, says);
    QFETCH(QStringList, saysNot);
    const QString folder = archive();
    const QString pdf = dir_.filePath(QStringLiteral("range.pdf"));
    const QStringList range { QStringLiteral("--archive"), folder, QStringLiteral("--from"), from,
        QStringLiteral("--to"), to };
    const Run made = chartTool(
        QStringList { QStringLiteral("--folder"), dir_.path(), QStringLiteral("--report"), pdf } + range);
    QVERIFY2(made.status == 0, qPrintable(made.err));
    const QStringList text = pdfLines(pdf);
    const QString first = pdfLines(pdf, 1).join('\n');
    for (const QString& log : logs) {
        const QString path = archiveDir_.filePath(QStringLiteral("card/")) + log;
        QVERIFY2(first.contains(log) && first.contains(QStringLiteral("SHA-256 ") + sha256Of(path)),
            qPrintable(log + QStringLiteral("\n---\n") + first));
    }
    for (const QString& expected : says)
        QVERIFY2(first.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + first));
    for (const QString& unexpected : saysNot)
        QVERIFY2(!first.contains(unexpected), qPrintable(unexpected));
    // The tables are those the command line prints for the same days.
    for (const QString& option : { QStringLiteral("--events"), QStringLiteral("--days") }) {
        const QStringList rows = csvRows(option, range);
        QVERIFY(!rows.isEmpty());
        for (const QString& row : rows)
            QVERIFY2(containsRow(text, asRow(row)), qPrintable(row));
    }
}

void ArchiveRangeReportTest::archiveRangeReportRefusesBadRanges_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("days without readings") << QStringList { "--from", "05/06/2024", "--to", "06/06/2024" }
                                           << 1 << "holds no readings from 05/06/2024 to 06/06/2024";
    QTest::newRow("a day not so written")
        << QStringList { "--from", "2024-06-01", "--to", "02/06/2024" } << 1 << "\"2024-06-01\" is not a day";
    QTest::newRow("the end before the start")
        << QStringList { "--from", "02/06/2024", "--to", "01/06/2024" } << 1 << "before it starts";
    QTest::newRow("no end") << QStringList { "--from", "02/06/2024" } << 2 << "Usage:";
}

void ArchiveRangeReportTest::archiveRangeReportRefusesBadRanges()
{
    QFETCH(QStringList, range);
    QFETCH(int, status);
    QFETCH(QString, says);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("range.pdf"));
    const Run made = chartTool(
        QStringList { QStringLiteral("--report"), pdf, QStringLiteral("--archive"), archive() } + range);
    QCOMPARE(made.status, status);
    QVERIFY2(made.err.contains(says), qPrintable(made.err));
    QVERIFY(entriesOf(out.path()).isEmpty());
}

void ArchiveRangeReportTest::windowReportsTheArchiveRangeItCharts()
{
    QTemporaryDir program;
    TForm1 form(program.path().toStdString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    tarnwick::ArchiveCommands::setArchiveFolder(archive());
    auto* exportReport = form.findChild<QAction*>(QStringLiteral("mnuExportReport"));
    const auto reportOf = [&](const QStringList& logs, const QString& name) {
        QSignalSpy analysed(form.eventsPanel(), &tarnwick::EventsPanel::analysed);
        if (logs.isEmpty())
            form.archiveCommands()->chartDays(
                *tarnwick::dayFromText("02/06/2024"), *tarnwick::dayFromText("03/06/2024"));
        else
            form.queueOutsideLogs(logs);
        if (!analysed.wait(kReportWaitMs))
            return QString();
        const QString pdf = program.filePath(name);
        whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, pdf); });
        dropDown(form.File1);
        exportReport->trigger();
        return pdfLines(pdf, 1).join('\n');
    };
    const QString ranged = reportOf({}, QStringLiteral("range.pdf"));
    for (const char* expected : { "the days from 02/06/2024 to 03/06/2024", "What the archive's history says",
             "15.5 V for 5 minutes on 03/06: over-voltage", "LOG0002.CSV", "LOG0003.CSV" })
        QVERIFY2(ranged.contains(QString::fromUtf8(expected)), qPrintable(ranged));
    // A log opened after the range is reported as a card alone.
    const QString card = reportOf({ logs_[0] }, QStringLiteral("card.pdf"));
    QVERIFY2(card.contains(QStringLiteral("LOG0001.CSV")), qPrintable(card));
    QVERIFY(!card.contains(QStringLiteral("history says")));
}

QTEST_MAIN(ArchiveRangeReportTest)
#include "ArchiveRangeReportTest.moc"
