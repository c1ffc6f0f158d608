// The battery report of a card: tarnwick-chart --report, File > Export Report..., Print... and
// Export Events and Days..., read back with poppler's pdfinfo, pdffonts and pdftotext.
#include "QtTestSupport.h"
#include "ReportFixture.h"
#include "app/EventsPanel.h"
#include "app/ReportMenu.h"
#include "app/Unit1.h"
#include "base/Version.h"
#include "platform/BrowserView.h"
#include "platform/KeptFileDialog.h"
#include "platform/ReportPrinter.h"

#include <QFileDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace tarnwick::testing;
using tarnwick::TForm1;

class ReportTest : public ReportFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(makeCard());
    }

    void toolReportHoldsTheCard_data();
    void toolReportHoldsTheCard();
    void nothingToChartIsSaidOnTheFirstPage_data();
    void nothingToChartIsSaidOnTheFirstPage();
    void unwritableTargetIsNamedAndLeavesNoHalfFile_data();
    void unwritableTargetIsNamedAndLeavesNoHalfFile();
    void fullDiskKeepsTheEarlierReport();
    void windowExportsTheReportAndTheTables();
    void printGoesToThePrinter();
};

void ReportTest::toolReportHoldsTheCard_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("paper");
    QTest::newRow("metric locale") << "en_GB.UTF-8"
                                   << "A4";
    QTest::newRow("US locale") << "en_US.UTF-8"
                               << "Letter";
}

void ReportTest::toolReportHoldsTheCard()
{
    QFETCH(QString, lang);
    QFETCH(QString, paper);
    const QString pdf = dir_.filePath(QStringLiteral("report.pdf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("LC_MEASUREMENT"), lang);
    env.insert(QStringLiteral("LC_PAPER"), lang);
    // No display is needed.
    env.remove(QStringLiteral("DISPLAY"));
    const Run made = chartTool(
        { QStringLiteral("--folder"), dir_.path(), QStringLiteral("--report"), pdf, logs_[0], logs_[1] },
        env);
    QVERIFY2(made.status == 0, qPrintable(made.err));

    const QStringList events = csvRows(QStringLiteral("--events"), logs_);
    const QStringList days = csvRows(QStringLiteral("--days"), logs_);
    QVERIFY(events.size() > 40); // the Events table takes more than one page
    const int pages = 2 + (static_cast<int>(events.size()) + 39) / 40 + 1;
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), pages);
    QVERIFY2(
        pdfInfo(pdf, QStringLiteral("Page size")).contains(paper, Qt::CaseInsensitive), qPrintable(paper));
    // Every font is in the file.
    const QStringList fonts
        = run(QStringLiteral("pdffonts"), { pdf }).out.split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    for (const QString& font : fonts)
        QVERIFY2(font.simplified().split(' ').contains(QStringLiteral("yes")), qPrintable(font));

    const QStringList text = pdfLines(pdf);
    const QString all = text.join('\n');
    for (const QString& expected : {
             QStringLiteral("Span: 01/06/2024 00:00:00 \u2013 02/06/2024 23:59:59 (1 d 23 h)"),
             QStringLiteral("LOG0001.CSV 01/06/2024 00:00:00 01/06/2024 23:59:59"),
             QStringLiteral("LOG0002.CSV 02/06/2024 00:00:00 02/06/2024 23:59:59"),
             QStringLiteral("SHA-256 ") + sha256Of(logs_[0]),
             QStringLiteral("SHA-256 ") + sha256Of(logs_[1]),
             QStringLiteral("Battery: flooded lead-acid, 12 V system"),
             QStringLiteral("Engine starts: 46, 14 weak (below 9.60 V)."),
             QStringLiteral("Weakest start: 9.20 V at 01/06/2024 00:10:00, weak."),
             QStringLiteral("Low (below 12.00 V): 2 spells, 1 h 09 min in all, the longest 34 min."),
             QStringLiteral("Flat (below 10.50 V): none."),
             QStringLiteral("Charging: 46 charges, 11 h 30 min in all, 11 h 30 min at or above 14.20 V, "
                            "highest 14.30 V."),
             QStringLiteral("Glitches: none."),
             QStringLiteral("Gaps: 2, 2 h 00 min without readings, the longest 1 h 00 min."),
             QStringLiteral("Left-out lines: none."),
         })
        QVERIFY2(all.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + all.left(3000)));
    for (const QString& row : events)
        QVERIFY2(containsRow(text, asRow(row)), qPrintable(row));
    for (const QString& row : days)
        QVERIFY2(containsRow(text, asRow(row)), qPrintable(row));
    for (int page = 1; page <= pages; ++page) {
        const QString foot = pdfLines(pdf, page).join(' ');
        QVERIFY2(foot.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)), qPrintable(foot));
        QVERIFY(foot.contains(QStringLiteral("Tarnwick ") + QString::fromLatin1(tarnwick::kVersion)));
        QVERIFY(foot.contains(QRegularExpression(QStringLiteral("made \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"))));
    }
    // The chart page: the chart's title and its key of the kinds marked.
    const QString chart = pdfLines(pdf, 2).join(' ');
    for (const char* word : { "Battery voltage - 01/06/2024", "engine start", "low", "charge", "gap" })
        QVERIFY2(chart.contains(QString::fromLatin1(word)), word);
}

void ReportTest::nothingToChartIsSaidOnTheFirstPage_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty log") << ""
                               << "Nothing was charted:";
    QTest::newRow("only a header") << "date,volts\r\n"
                                   << "Nothing was charted:";
    QTest::newRow("every line damaged")
        << "01/06/2024 10:00:00,\r\n01/06/2024 10:00:01,x\r\n"
        << "Nothing was charted: Nothing was left to chart once the 2 damaged "
           "lines were left out";
}

void ReportTest::nothingToChartIsSaidOnTheFirstPage()
{
    QFETCH(QString, log);
    QFETCH(QString, says);
    const QString path = dir_.filePath(QStringLiteral("BAD.CSV"));
    writeBytes(path, log.toStdString());
    const QString pdf = dir_.filePath(QStringLiteral("bad.pdf"));
    const Run made = chartTool({ QStringLiteral("--chart-rest"), QStringLiteral("--report"), pdf, path });
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString text = pdfLines(pdf).join(' ');
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("BAD.CSV")));
    QVERIFY(text.contains(sha256Of(path)));
}

void ReportTest::unwritableTargetIsNamedAndLeavesNoHalfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << "folder.pdf";
    QTest::newRow("a missing folder") << "missing/report.pdf";
}

void ReportTest::unwritableTargetIsNamedAndLeavesNoHalfFile()
{
    QFETCH(QString, name);
    QTemporaryDir out;
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("folder.pdf")));
    const QStringList before = entriesOf(out.path());
    const QString target = out.filePath(name);
    const Run made = chartTool({ QStringLiteral("--report"), target, logs_[0] });
    QCOMPARE(made.status, 1);
    QVERIFY2(made.err.contains(QLatin1Char('"') + target + QLatin1Char('"')), qPrintable(made.err));
    QCOMPARE(entriesOf(out.path()), before);
}

void ReportTest::fullDiskKeepsTheEarlierReport()
{
    const tarnwick::Report report
        = tarnwick::makeReport({ logs_[0].toStdString() }, tarnwick::BatteryKind::flooded, false);
    const QByteArray pdf = tarnwick::ReportPrinter(dir_.path().toStdString(), report).pdf();
    QVERIFY(pdf.size() > 16 * 1024);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("earlier.pdf"));
    writeBytes(target, "the earlier report");
    // As on a full disk: a write past 16 KiB fails. The limit is this process's own for the
    // write alone (a child forked from a process with the web engine's threads could hang).
    std::string message = "written";
    {
        rlimit before {};
        ::getrlimit(RLIMIT_FSIZE, &before);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        limited.rlim_cur = 16 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        try {
            tarnwick::writeReportFile(target.toStdString(), tarnwick::bytesOf(pdf));
        } catch (const std::exception& e) {
            message = e.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousSignal);
    }
    QVERIFY2(QString::fromStdString(message).contains(QLatin1Char('"') + target + QLatin1Char('"')),
        message.c_str());
    QCOMPARE(entriesOf(out.path()), QStringList { QStringLiteral("earlier.pdf") });
    QCOMPARE(readBytes(target), std::string("the earlier report"));
}

void ReportTest::windowExportsTheReportAndTheTables()
{
    QTemporaryDir program;
    TForm1 form(program.path().toStdString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* exportReport = form.findChild<QAction*>(QStringLiteral("mnuExportReport"));
    auto* exportTables = form.findChild<QAction*>(QStringLiteral("mnuExportTables"));
    QVERIFY(exportReport && exportTables && form.findChild<QAction*>(QStringLiteral("mnuPrint")));
    dropDown(form.File1);
    QVERIFY(!exportReport->isEnabled()); // nothing charted yet

    QSignalSpy analysed(form.eventsPanel(), &tarnwick::EventsPanel::analysed);
    form.queueOutsideLogs({ logs_[0], logs_[1] });
    QVERIFY(analysed.wait(kReportWaitMs));
    dropDown(form.File1);
    QVERIFY(exportReport->isEnabled());
    QVERIFY(exportTables->isEnabled());

    const QString pdf = program.filePath(QStringLiteral("From the window.pdf"));
    const auto typed = whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, pdf); });
    exportReport->trigger();
    QVERIFY(*typed);
    QVERIFY2(form.statusLine().contains(pdf), qPrintable(form.statusLine()));
    const QStringList text = pdfLines(pdf);
    const QString all = text.join('\n');
    QVERIFY(all.contains(QStringLiteral("SHA-256 ") + sha256Of(logs_[0])));
    QVERIFY(all.contains(QStringLiteral("SHA-256 ") + sha256Of(logs_[1])));
    for (const QString& row : csvRows(QStringLiteral("--events"), logs_))
        QVERIFY2(containsRow(text, asRow(row)), qPrintable(row));

    // The tables as the command line prints them with --events --days.
    const QString csv = program.filePath(QStringLiteral("tables.csv"));
    whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, csv); });
    exportTables->trigger();
    const Run printed
        = chartTool(QStringList { QStringLiteral("--events"), QStringLiteral("--days") } + logs_);
    QCOMPARE(QString::fromStdString(readBytes(csv)), printed.out);
}

void ReportTest::printGoesToThePrinter()
{
    const tarnwick::Report report
        = tarnwick::makeReport({ logs_[0].toStdString() }, tarnwick::BatteryKind::agm, false);
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = dir_.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    tarnwick::ReportPrinter(dir_.path().toStdString(), report).print(printer);
    // The printer gets the pages as pictures: their number tells they all came.
    const int pages = 2 + static_cast<int>(report.analysis.events.size() + 39) / 40 + 1;
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), pages);
}

QTEST_MAIN(ReportTest)
#include "ReportTest.moc"
