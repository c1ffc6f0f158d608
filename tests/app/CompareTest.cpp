// Two loggers' logs on one chart in the real window: View > Compare with Log... and
// View > Remove Comparison.
#include "GeneratedLog.h"
#include "ModalDriver.h"
#include "QtTestSupport.h"
#include "ViewDriver.h"
#include "WindowFixture.h"
#include "app/EventsPanel.h"
#include "app/ReportTableModel.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace tarnwick::testing;
using tarnwick::TForm1;
using tarnwick::test::GeneratedLog;

namespace {

constexpr int kWaitMs = 30000;

QString pageText(tarnwick::BrowserView& view, const QString& script)
{
    return evaluate(view, QStringLiteral("JSON.stringify(%1)").arg(script)).toString();
}

} // namespace

class CompareTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(tarnwick::testing::useOwnSettings(settingsDir_));
        QVERIFY(programDir_.isValid());
    }
    void cleanupTestCase() { QDir::setCurrent(QDir::tempPath()); }

    void secondLoggersLogIsASeriesOfItsOwn();
    void onlyTheFirstSeriesAloneIsDrawnInTheDocumentShown();

private:
    QTemporaryDir settingsDir_;
    QTemporaryDir programDir_;
};

void CompareTest::secondLoggersLogIsASeriesOfItsOwn()
{
    // The starter battery resting for 20 minutes; the house battery from 08:05 on, low for
    // 400 s in the middle, and low already before it and still after it.
    const QString first = programDir_.filePath(QStringLiteral("LOG0001.CSV"));
    const QString second = programDir_.filePath(QStringLiteral("LOG0002.CSV"));
    writeBytes(first, GeneratedLog(1, 6, 2024, 8, 0, 0).hold(12.7, 1200).text());
    writeBytes(
        second, GeneratedLog(1, 6, 2024, 8, 5, 0).hold(12.05, 300).hold(11.5, 400).hold(12.05, 300).text());

    TForm1 form(programDir_.path().toStdString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    tarnwick::EventsPanel* panel = form.eventsPanel();
    tarnwick::BrowserView* view = form.WebBrowser1;
    QSignalSpy analysed(panel, &tarnwick::EventsPanel::analysed);
    form.queueOutsideLogs({ first });
    QVERIFY(analysed.wait(kWaitMs));
    const std::string page = readBytes(programDir_.filePath(QStringLiteral("js/Battery-Volts.htm")));
    QCOMPARE(panel->events().columnCount(), 7);
    auto* removeComparison = form.findChild<QAction*>(QStringLiteral("mnuRemoveComparison"));
    QVERIFY(!removeComparison->isEnabled());

    analysed.clear();
    const auto handled = whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, second); });
    form.findChild<QAction*>(QStringLiteral("mnuCompare"))->trigger();
    QVERIFY(*handled);
    QVERIFY(analysed.wait(kWaitMs));
    QVERIFY(removeComparison->isEnabled());

    // Both series on the chart: each its line, its legend entry and its readout.
    QCOMPARE(pageText(*view, QStringLiteral("tarnwickChart().series.map((s) => [s.name, s.length])")),
        QStringLiteral(R"([["LOG0001.CSV",1200],["LOG0002.CSV",1000]])"));
    QCOMPARE(
        pageText(*view,
            QStringLiteral("[...document.querySelectorAll('.tw-legend-name')].map((e) => e.textContent)")),
        QStringLiteral(R"(["LOG0001.CSV","LOG0002.CSV"])"));
    QCOMPARE(pageText(*view,
                 QStringLiteral("tarnwickChart().plotData().ys.map((y) => y.filter((v) => typeof v === "
                                "'number').length > 100)")),
        QStringLiteral("[true,true]"));
    QTRY_VERIFY_WITH_TIMEOUT(
        form.chartReadout().startsWith(QStringLiteral("LOG0001.CSV: 1,200 readings")), kWaitMs);
    QVERIFY2(form.chartReadout().contains(QStringLiteral(" | LOG0002.CSV: 1,000 readings · ")),
        qPrintable(form.chartReadout()));
    QVERIFY2(form.chartReadout().contains(QStringLiteral("min 11.50 V at 01/06 08:10")),
        qPrintable(form.chartReadout()));
    // The page file is still the first series' alone.
    QCOMPARE(readBytes(programDir_.filePath(QStringLiteral("js/Battery-Volts.htm"))), page);

    // The panel names each row's series; the second's low spell is marked as its own.
    const tarnwick::ReportTableModel& events = panel->events();
    QCOMPARE(events.columnCount(), 8);
    QCOMPARE(events.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Series"));
    QCOMPARE(events.rowCount(), 1);
    QCOMPARE(events.data(events.index(0, 0)).toString(), QStringLiteral("LOG0002.CSV"));
    QVERIFY2(events.csvLine(0).startsWith(QStringLiteral("LOG0002.CSV,low,01/06/2024 08:10:00,")),
        qPrintable(events.csvLine(0)));
    QCOMPARE(events.seriesOf(0), 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        pageText(*view, QStringLiteral("tarnwickChart().eventMarks().map((m) => [m.kind, m.series])"))
            == QStringLiteral(R"([["low",1]])"),
        kWaitMs);

    // Choosing its row zooms onto it, and the readout follows for both series.
    std::pair<double, double> asked;
    chooseEventRow(*panel, *view, 0, asked);
    if (QTest::currentTestFailed())
        return;
    const auto [from, to] = view->shownSpan();
    QVERIFY(from < events.span(0).first && to > events.span(0).second);
    QVERIFY2(to - from < 700'000, qPrintable(QString::number(to - from)));
    // 400 s of the low spell and 100 s either side, the first series' readings of the same.
    const QRegularExpression zoomed(
        QStringLiteral(R"(^LOG0001\.CSV: 60\d readings · 01/06 08:0\d:\d\d – )"
                       R"(01/06 08:1\d:\d\d · .* \| LOG0002\.CSV: 60\d readings · .*min 11\.50 V)"));
    QTRY_VERIFY2_WITH_TIMEOUT(
        zoomed.match(form.chartReadout()).hasMatch(), qPrintable(form.chartReadout()), kWaitMs);

    // Remove Comparison: the first series alone again, as Open left it.
    analysed.clear();
    removeComparison->trigger();
    QVERIFY(analysed.wait(kWaitMs));
    QVERIFY(!removeComparison->isEnabled());
    QCOMPARE(pageText(*view, QStringLiteral("tarnwickChart().series.map((s) => s.name)")),
        QStringLiteral(R"(["Volts"])"));
    QTRY_VERIFY_WITH_TIMEOUT(form.chartReadout().startsWith(QStringLiteral("1,200 readings · ")), kWaitMs);
    QCOMPARE(panel->events().columnCount(), 7);
    QCOMPARE(panel->events().rowCount(), 0);
}

// A chart of the page shown is drawn by the document shown, unless series are beside it
// before or after: a page with series compared is always loaded anew.
void CompareTest::onlyTheFirstSeriesAloneIsDrawnInTheDocumentShown()
{
    const QString one = programDir_.filePath(QStringLiteral("LOG0003.CSV"));
    const QString two = programDir_.filePath(QStringLiteral("LOG0004.CSV"));
    const QString beside = programDir_.filePath(QStringLiteral("LOG0005.CSV"));
    writeBytes(one, GeneratedLog(1, 6, 2024, 8, 0, 0).hold(12.7, 600).text());
    writeBytes(two, GeneratedLog(1, 6, 2024, 9, 0, 0).hold(12.6, 600).text());
    writeBytes(beside, GeneratedLog(1, 6, 2024, 8, 0, 0).hold(12.2, 600).text());

    TForm1 form(programDir_.path().toStdString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    tarnwick::BrowserView* view = form.WebBrowser1;
    QSignalSpy analysed(form.eventsPanel(), &tarnwick::EventsPanel::analysed);
    // Whether the document that drew the chart before is the one that drew this one.
    const auto drawnInPlace = [&](const std::function<void()>& command) {
        if (!evaluate(*view, QStringLiteral("window.keptDocument = true")).toBool())
            return std::optional<bool>();
        analysed.clear();
        command();
        if (!analysed.wait(kWaitMs))
            return std::optional<bool>();
        return std::optional(evaluate(*view, QStringLiteral("window.keptDocument === true")).toBool());
    };
    form.queueOutsideLogs({ one });
    QVERIFY(analysed.wait(kWaitMs));

    QCOMPARE(drawnInPlace([&] { form.queueOutsideLogs({ two }); }), std::optional(true));
    QCOMPARE(drawnInPlace([&] {
        whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, beside); });
        form.findChild<QAction*>(QStringLiteral("mnuCompare"))->trigger();
    }),
        std::optional(false));
    // Open keeps the comparison.
    QCOMPARE(drawnInPlace([&] { form.queueOutsideLogs({ one }); }), std::optional(false));
    QCOMPARE(
        drawnInPlace([&] { form.findChild<QAction*>(QStringLiteral("mnuRemoveComparison"))->trigger(); }),
        std::optional(false));
    QCOMPARE(pageText(*view, QStringLiteral("tarnwickChart().series.map((s) => s.name)")),
        QStringLiteral(R"(["Volts"])"));
    // The first series alone again: an Add is drawn in place.
    QCOMPARE(drawnInPlace([&] { form.queueOutsideLogs({ two }, true); }), std::optional(true));
    QTRY_VERIFY_WITH_TIMEOUT(form.chartReadout().startsWith(QStringLiteral("1,200 readings · ")), kWaitMs);
}

QTEST_MAIN(CompareTest)
#include "CompareTest.moc"
