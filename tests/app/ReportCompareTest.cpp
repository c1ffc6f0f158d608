// The report of a chart with series compared: tarnwick-chart --report ... --compare and
// File > Export Report... with a comparison shown, read back with pdfinfo, pdftotext and
// pdftoppm.
#include "GeneratedLog.h"
#include "QtTestSupport.h"
#include "ReportFixture.h"
#include "app/EventsPanel.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"
#include "platform/ReportPrinter.h"
#include "report/Verdicts.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick::testing;
using tarnwick::TForm1;
using tarnwick::test::GeneratedLog;

namespace {

// The pixels of page `page` drawn in the colour of the first series compared (#D9480F).
int pixelsOfComparedColour(const QString& pdf, int page)
{
    QTemporaryDir out;
    const QString prefix = out.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
            QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, prefix });
    const QImage image(prefix + QStringLiteral(".png"));
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - 0xD9) < 25 && std::abs(c.green() - 0x48) < 18
                && std::abs(c.blue() - 0x0F) < 20;
        }
    return count;
}

int pagesOfRows(qsizetype rows)
{
    return rows == 0 ? 1 : static_cast<int>((rows + 39) / 40);
}

// The house battery over the same two days from 00:30, a reading every 10 s: twice a day an
// hour drawn low, then three hours on the solar charger, the second day flat for a while.
std::string houseDays()
{
    GeneratedLog log(1, 6, 2024, 0, 30, 0, 10);
    for (int day = 0; day < 2; ++day)
        for (int half = 0; half < 2; ++half) {
            log.hold(12.55, 4 * 3600).hold(day == 1 && half == 1 ? 10.2 : 11.8, 3600).hold(13.9, 3 * 3600);
            log.hold(12.7, 4 * 3600 - (day == 1 && half == 1 ? 1800 : 0));
        }
    return log.text();
}

// The first page's lines from the heading of series `name` to the next series' heading.
QStringList seriesSection(const QStringList& first, const QString& name)
{
    const qsizetype from = first.indexOf(QStringLiteral("Series: ") + name);
    if (from < 0)
        return {};
    qsizetype to = from + 1;
    while (to < first.size() && !first[to].startsWith(QStringLiteral("Series: ")))
        ++to;
    return first.mid(from, to - from);
}

} // namespace

// The fixture's card is the starter battery's.
class ReportCompareTest : public ReportFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(makeCard());
        starter_ = logs_;
        house_ = dir_.filePath(QStringLiteral("HOUSE.CSV"));
        writeBytes(house_, houseDays());
    }

    void toolReportsEverySeries();
    void badComparedLogs_data();
    void badComparedLogs();
    void windowReportsTheComparisonShown();

private:
    // Checks the report `pdf` of `series` (name: logs) against what tarnwick-chart prints
    // for the same series with `args`, and against each series reported alone.
    void checkReport(
        const QString& pdf, const QList<QPair<QString, QStringList>>& series, const QStringList& args);

    QStringList starter_;
    QString house_;
};

void ReportCompareTest::checkReport(
    const QString& pdf, const QList<QPair<QString, QStringList>>& series, const QStringList& args)
{
    const QStringList events = csvRows(QStringLiteral("--events"), args);
    const QStringList days = csvRows(QStringLiteral("--days"), args);
    // Rows of every series, the first's first.
    for (const auto& [name, logs] : series) {
        QVERIFY2(std::any_of(events.begin(), events.end(),
                     [&](const QString& r) { return r.startsWith(name + ','); }),
            qPrintable(name));
        QVERIFY(std::any_of(
            days.begin(), days.end(), [&](const QString& r) { return r.startsWith(name + ','); }));
    }
    QVERIFY(events.first().startsWith(series.first().first + ','));
    const int pages = 1 + 1 + pagesOfRows(events.size()) + pagesOfRows(days.size());
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), pages);

    const QStringList first = pdfLines(pdf, 1);
    const QString all = first.join('\n');
    QVERIFY2(all.contains(QStringLiteral("Span: 01/06/2024 00:00:00 \u2013 02/06/2024 23:59:59 (1 d 23 h)")),
        qPrintable(all));
    for (const auto& [name, logs] : series) {
        const QStringList section = seriesSection(first, name);
        const QString text = section.join('\n');
        QVERIFY2(!section.isEmpty(), qPrintable(name + QStringLiteral("\n---\n") + all));
        for (const QString& log : logs) {
            const QString logName = QFileInfo(log).fileName();
            QVERIFY2(std::any_of(section.begin(), section.end(),
                         [&](const QString& l) {
                             return l.startsWith(logName + QStringLiteral(" 0"))
                                 && l.count(QStringLiteral("/2024 ")) == 2;
                         }),
                qPrintable(logName + QStringLiteral("\n---\n") + text));
            QVERIFY2(text.contains(QStringLiteral("SHA-256 ") + sha256Of(log)), qPrintable(text));
        }
        // The same sentences as the report of the series alone.
        std::vector<std::string> paths;
        for (const QString& log : logs)
            paths.push_back(log.toStdString());
        const tarnwick::Report alone = tarnwick::makeReport(paths, tarnwick::BatteryKind::flooded, false);
        // A long sentence may take two lines.
        const QString words = section.join(' ');
        for (const std::string& sentence : tarnwick::verdicts(alone))
            QVERIFY2(words.contains(QString::fromStdString(sentence)),
                qPrintable(QString::fromStdString(sentence) + QStringLiteral("\n---\n") + text));
    }

    const QStringList text = pdfLines(pdf);
    for (const QString& row : events + days)
        QVERIFY2(containsRow(text, asRow(row)), qPrintable(row));
    // The chart draws every series, each with its legend entry.
    const QString chart = pdfLines(pdf, 2).join(' ');
    for (const auto& [name, logs] : series)
        QVERIFY2(chart.contains(name), qPrintable(name + QStringLiteral("\n---\n") + chart));
    QVERIFY2(chart.contains(QStringLiteral("Battery voltage - 01/06/2024")), qPrintable(chart));
    const int drawn = pixelsOfComparedColour(pdf, 2);
    QVERIFY2(drawn > 200, qPrintable(QString::number(drawn)));
}

void ReportCompareTest::toolReportsEverySeries()
{
    const QString pdf = dir_.filePath(QStringLiteral("compared.pdf"));
    const QStringList logs = starter_ + QStringList { QStringLiteral("--compare"), house_ };
    const Run made = chartTool(
        QStringList { QStringLiteral("--folder"), dir_.path(), QStringLiteral("--report"), pdf } + logs);
    QVERIFY2(made.status == 0, qPrintable(made.err));
    checkReport(pdf,
        { { QStringLiteral("LOG0001.CSV"), starter_ }, { QStringLiteral("HOUSE.CSV"), { house_ } } }, logs);

    // The first series alone is reported as before: no series named, no compared colour.
    const QString alone = dir_.filePath(QStringLiteral("alone.pdf"));
    QCOMPARE(chartTool(QStringList { QStringLiteral("--report"), alone } + starter_).status, 0);
    QVERIFY(!pdfLines(alone, 1).join('\n').contains(QStringLiteral("Series")));
    QVERIFY(!pdfLines(alone, 3).join(' ').contains(QStringLiteral("series")));
    const int drawn = pixelsOfComparedColour(alone, 2);
    QVERIFY2(drawn < 30, qPrintable(QString::number(drawn)));
}

void ReportCompareTest::badComparedLogs_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("a compared log that is not there") << "GONE.CSV" << false << 1 << "GONE.CSV";
    QTest::newRow("a compared log without readings")
        << "EMPTY.CSV" << true << 0 << "Nothing was charted: the logs hold no readings.";
    QTest::newRow("a compared log with a damaged line")
        << "BROKEN.CSV" << true << 0 << "Nothing was charted: BROKEN.CSV, line 2:";
}

void ReportCompareTest::badComparedLogs()
{
    QFETCH(QString, log);
    QFETCH(bool, exists);
    QFETCH(int, status);
    QFETCH(QString, says);
    QTemporaryDir out;
    const QString path = out.filePath(log);
    if (exists)
        writeBytes(path,
            log == QStringLiteral("EMPTY.CSV") ? "date,volts\r\n"
                                               : "01/06/2024 10:00:00,12.5\r\n01/06/2024 10:00:01,\r\n");
    const QStringList before = entriesOf(out.path());
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    const Run made
        = chartTool({ QStringLiteral("--report"), pdf, starter_[0], QStringLiteral("--compare"), path });
    QCOMPARE(made.status, status);
    if (status != 0) {
        QVERIFY2(made.err.contains(path), qPrintable(made.err));
        QCOMPARE(entriesOf(out.path()), before);
        return;
    }
    // Said in that series' words; the first series is charted and tabled as ever.
    const QStringList section = seriesSection(pdfLines(pdf, 1), log);
    QVERIFY2(section.join(' ').contains(says), qPrintable(section.join('\n')));
    QVERIFY(section.join(' ').contains(sha256Of(path)));
    const QStringList text = pdfLines(pdf);
    const QStringList events = csvRows(QStringLiteral("--events"), { starter_[0] });
    QVERIFY(!events.isEmpty());
    for (const QString& row : events)
        QVERIFY2(containsRow(text, QStringLiteral("LOG0001.CSV ") + asRow(row)), qPrintable(row));
    QVERIFY(!text.join('\n').contains(log + QStringLiteral(" crank")));
}

void ReportCompareTest::windowReportsTheComparisonShown()
{
    QTemporaryDir program;
    TForm1 form(program.path().toStdString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy analysed(form.eventsPanel(), &tarnwick::EventsPanel::analysed);
    form.queueOutsideLogs({ starter_[0], starter_[1] });
    QVERIFY(analysed.wait(kReportWaitMs));
    analysed.clear();
    const auto chosen = whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, house_); });
    form.findChild<QAction*>(QStringLiteral("mnuCompare"))->trigger();
    QVERIFY(*chosen);
    QVERIFY(analysed.wait(kReportWaitMs));
    QCOMPARE(form.eventsPanel()->reports().size(), std::size_t { 2 });

    const QString pdf = program.filePath(QStringLiteral("Compared.pdf"));
    const auto typed = whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, pdf); });
    dropDown(form.File1);
    form.findChild<QAction*>(QStringLiteral("mnuExportReport"))->trigger();
    QVERIFY(*typed);
    QVERIFY2(form.statusLine().contains(pdf), qPrintable(form.statusLine()));
    // The window names the first series as its panel does: by its first log and the logs added.
    const QString first = QStringLiteral("LOG0001.CSV + 1 more");
    const QStringList args = starter_ + QStringList { QStringLiteral("--compare"), house_ };
    const QStringList events = csvRows(QStringLiteral("--events"), args);
    QVERIFY(!events.isEmpty());
    const auto inWindow = [&](QStringList rows) {
        for (QString& row : rows)
            if (row.startsWith(QStringLiteral("LOG0001.CSV,")))
                row.replace(0, 11, first);
        return rows;
    };
    const QStringList text = pdfLines(pdf);
    for (const QString& row : inWindow(events) + inWindow(csvRows(QStringLiteral("--days"), args)))
        QVERIFY2(containsRow(text, asRow(row)), qPrintable(row));
    const QStringList firstPage = pdfLines(pdf, 1);
    QVERIFY(seriesSection(firstPage, first).join(' ').contains(sha256Of(starter_[1])));
    QVERIFY(seriesSection(firstPage, QStringLiteral("HOUSE.CSV")).join(' ').contains(sha256Of(house_)));
    const int pages
        = 2 + pagesOfRows(events.size()) + pagesOfRows(csvRows(QStringLiteral("--days"), args).size());
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), pages);
    QVERIFY(pixelsOfComparedColour(pdf, 2) > 200);

    // The tables as CSV: the --events --days --compare form, each line with its series.
    const QString csv = program.filePath(QStringLiteral("tables.csv"));
    whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, csv); });
    dropDown(form.File1);
    form.findChild<QAction*>(QStringLiteral("mnuExportTables"))->trigger();
    QString printed
        = chartTool(QStringList { QStringLiteral("--events"), QStringLiteral("--days") } + args).out;
    printed.replace(QStringLiteral("\nLOG0001.CSV,"), QLatin1Char('\n') + first + QLatin1Char(','));
    QCOMPARE(QString::fromStdString(readBytes(csv)), printed);

    // Print... takes the same pages; the printer gets them as pictures, so their number tells.
    const auto kind = tarnwick::BatteryKind::flooded;
    const tarnwick::Report report = tarnwick::makeComparedReport(
        [&] {
            return tarnwick::makeReport(
                { starter_[0].toStdString(), starter_[1].toStdString() }, kind, false);
        },
        first.toStdString(), { { "HOUSE.CSV", { house_.toStdString() } } }, kind, false);
    QPrinter printer(QPrinter::HighResolution);
    const QString printedPdf = program.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printedPdf);
    tarnwick::ReportPrinter(program.path().toStdString(), report).print(printer);
    QCOMPARE(pdfInfo(printedPdf, QStringLiteral("Pages")).toInt(), pages);
}

QTEST_MAIN(ReportCompareTest)
#include "ReportCompareTest.moc"
