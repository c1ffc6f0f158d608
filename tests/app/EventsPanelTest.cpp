// The window's events panel over logs whose events are known.
#include "app/EventsPanel.h"

#include "KnownEventLogs.h"
#include "QtTestSupport.h"
#include "ViewDriver.h"
#include "WindowFixture.h"
#include "app/ReportTableModel.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QClipboard>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace tarnwick::testing;
using tarnwick::TForm1;

namespace {

constexpr int kWaitMs = 30000;

const tarnwick::test::KnownEventLog& knownLog(const std::string& name)
{
    static const auto logs = tarnwick::test::knownEventLogs();
    for (const auto& log : logs) {
        if (log.name == name)
            return log;
    }
    qFatal("no known log %s", name.c_str());
}

QStringList rowsOf(const tarnwick::ReportTableModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.csvLine(row);
    return rows;
}

QStringList expectedRows(const std::vector<std::string>& lines)
{
    QStringList rows;
    for (const std::string& line : lines)
        rows << QString::fromStdString(line);
    return rows;
}

} // namespace

class EventsPanelTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(tarnwick::testing::useOwnSettings(settingsDir_));
    }
    void init()
    {
        programDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(programDir_->isValid());
    }
    void cleanup()
    {
        QDir::setCurrent(QDir::tempPath());
        programDir_.reset();
        QSettings().clear();
    }

    void listsShowWhatTheCommandLinePrints();
    void batteryKindIsChosenInThePanelAndRemembered();
    void chosenRowIsZoomedOntoAndEventsAreMarked();
    void dayWithoutReadingsHasItsRow();
    void onlyAClickOrAnArrowKeyChoosesARow();
    void numbersAreWrittenAsTheReadoutWritesThem();
    void literalPagesReadingsAreReadOnce();
    void earlierChartIsLetGoOnceTheNextIsShown();

private:
    // Charts `log` in a new window and waits for the panel's lists.
    std::unique_ptr<TForm1> chartedWindow(const std::string& log)
    {
        return tarnwick::testing::chartedWindow(*programDir_, log, false);
    }

    QTemporaryDir settingsDir_;
    std::unique_ptr<QTemporaryDir> programDir_;
};

void EventsPanelTest::listsShowWhatTheCommandLinePrints()
{
    const auto& known = knownLog("cranks");
    const auto form = chartedWindow(known.log);
    QVERIFY(form);
    tarnwick::EventsPanel* panel = form->eventsPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(form->findChild<QAction*>(QStringLiteral("mnuEvents"))->isChecked());
    QCOMPARE(rowsOf(panel->events()), expectedRows(known.events));
    QCOMPARE(rowsOf(panel->days()), expectedRows(known.days));
    QCOMPARE(panel->events().data(panel->events().index(1, 6)).toString(), QStringLiteral("healthy"));

    // Both rows selected and copied with Ctrl+C: the command line's CSV.
    panel->eventsView()->setFocus();
    panel->eventsView()->selectAll();
    QTest::keyClick(panel->eventsView(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
        QStringLiteral("kind,start,end,seconds,lowest_v,highest_v,rating\n")
            + expectedRows(known.events).join('\n') + '\n');

    // Choosing a row asks for its stretch of the chart with a margin either side.
    QSignalSpy chosen(panel, &tarnwick::EventsPanel::spanChosen);
    panel->eventsView()->selectRow(0);
    QTRY_COMPARE(chosen.size(), 1);
    const double start = panel->events().span(0).first;
    QVERIFY(chosen[0][0].toDouble() < start);
    QVERIFY(chosen[0][1].toDouble() > panel->events().span(0).second);
}

void EventsPanelTest::batteryKindIsChosenInThePanelAndRemembered()
{
    const auto& known = knownLog("lifepo4");
    {
        const auto form = chartedWindow(known.log);
        QVERIFY(form);
        tarnwick::EventsPanel* panel = form->eventsPanel();
        // As flooded lead-acid, 12.6 V is no low spell.
        QCOMPARE(rowsOf(panel->events()), QStringList());
        QSignalSpy analysed(panel, &tarnwick::EventsPanel::analysed);
        panel->setBatteryKind(tarnwick::BatteryKind::lifepo4);
        QVERIFY(analysed.wait(kWaitMs));
        QCOMPARE(rowsOf(panel->events()), expectedRows(known.events));
        QCOMPARE(rowsOf(panel->days()), expectedRows(known.days));
        // 12.6 V is no LiFePO4 battery at rest: the panel says so, and makes it stand out.
        const QLabel* notes = panel->findChild<QLabel*>(QStringLiteral("EventsNotes"));
        QVERIFY2(notes->text().startsWith(QString::fromStdString(known.note)), qPrintable(notes->text()));
        QVERIFY(notes->font().bold());
        // Back to a kind that fits: the note goes.
        panel->setBatteryKind(tarnwick::BatteryKind::agm);
        QVERIFY(analysed.wait(kWaitMs));
        QVERIFY2(!notes->text().contains("do not look like"), qPrintable(notes->text()));
        QVERIFY(!notes->font().bold());
        panel->setBatteryKind(tarnwick::BatteryKind::lifepo4);
        QVERIFY(analysed.wait(kWaitMs));
        form->close();
    }
    TForm1 again(programDir_->path().toStdString());
    QCOMPARE(again.eventsPanel()->batteryKind(), tarnwick::BatteryKind::lifepo4);
}

void EventsPanelTest::chosenRowIsZoomedOntoAndEventsAreMarked()
{
    const auto& known = knownLog("cranks");
    const auto form = chartedWindow(known.log);
    QVERIFY(form);
    tarnwick::EventsPanel* panel = form->eventsPanel();
    tarnwick::BrowserView* view = form->WebBrowser1;

    // The chart holds a mark for each row once the panel has its answer.
    const QString marks = QStringLiteral("JSON.stringify(tarnwickChart().eventMarks())");
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*view, marks).toString(),
        QStringLiteral("[{\"kind\":\"crank\",\"start\":%1,\"end\":%2},{\"kind\":\"crank\",\"start\":%3,"
                       "\"end\":%4}]")
            .arg(panel->events().span(0).first, 0, 'f', 0)
            .arg(panel->events().span(0).second, 0, 'f', 0)
            .arg(panel->events().span(1).first, 0, 'f', 0)
            .arg(panel->events().span(1).second, 0, 'f', 0),
        kWaitMs);

    // Choosing the second crank's row shows its few seconds, margin and all, in the chart.
    std::pair<double, double> asked;
    chooseEventRow(*panel, *view, 1, asked);
    if (QTest::currentTestFailed())
        return;
    const auto [from, to] = view->shownSpan();
    QCOMPARE(to, asked.second);
    QVERIFY(from < panel->events().span(1).first && to > panel->events().span(1).second);
    QVERIFY2(to - from < 60'000, qPrintable(QString::number(to - from)));
    // The readout follows: only the readings of that stretch.
    QTRY_VERIFY_WITH_TIMEOUT(form->chartReadout().startsWith(QStringLiteral("23 readings")), kWaitMs);

    // Keys typed into the chart reach its page: Page Up steps back a view's width, Home shows
    // the whole log.
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    surface->setFocus();
    QSignalSpy shown(view, &tarnwick::BrowserView::spanShown);
    QTest::keyClick(surface, Qt::Key_PageUp);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kWaitMs);
    QCOMPARE(view->shownSpan().second, from);
    shown.clear();
    QTest::keyClick(surface, Qt::Key_Home);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kWaitMs);
    QVERIFY2(view->shownSpan().second - view->shownSpan().first > 900'000,
        qPrintable(QString::number(view->shownSpan().second - view->shownSpan().first)));
}

void EventsPanelTest::dayWithoutReadingsHasItsRow()
{
    const auto& known = knownLog("days without readings");
    const auto form = chartedWindow(known.log);
    QVERIFY(form);
    const tarnwick::ReportTableModel& days = form->eventsPanel()->days();
    QCOMPARE(rowsOf(days), expectedRows(known.days));
    QCOMPARE(
        days.data(days.index(1, 2), Qt::ToolTipRole).toString(), QStringLiteral("No readings on this day"));
    QVERIFY(days.data(days.index(0, 2), Qt::ToolTipRole).isNull());
}

void EventsPanelTest::onlyAClickOrAnArrowKeyChoosesARow()
{
    // Two days, so that the Days list has a second row to go to.
    using tarnwick::test::GeneratedLog;
    const auto form = chartedWindow(GeneratedLog(1, 6, 2024, 23, 50, 0, 10).hold(12.6, 1200).text());
    QVERIFY(form);
    tarnwick::EventsPanel* panel = form->eventsPanel();
    auto* tabs = panel->findChild<QTabWidget*>(QStringLiteral("EventsTabs"));
    QTableView* days = panel->findChild<QTableView*>(QStringLiteral("DaysList"));
    QCOMPARE(panel->days().rowCount(), 2);
    QSignalSpy chosen(panel, &tarnwick::EventsPanel::spanChosen);

    // Switching tabs, by the mouse or by the keys, puts the focus in a list and chooses nothing.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QTRY_VERIFY(days->isVisible());
    // As the list takes the focus on a desktop (here no window manager hands it over).
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(days, &focusIn);
    QVERIFY(days->currentIndex().isValid());
    QTest::qWait(100);
    QCOMPARE(chosen.size(), 0);

    // A click chooses its row, and Down the next.
    QTest::mouseClick(
        days->viewport(), Qt::LeftButton, {}, days->visualRect(days->model()->index(0, 0)).center());
    QTRY_COMPARE(chosen.size(), 1);
    QVERIFY(chosen[0][0].toDouble() < panel->days().span(0).first);
    QTest::keyClick(days, Qt::Key_Down);
    QTRY_COMPARE(chosen.size(), 2);
    QVERIFY(chosen[1][1].toDouble() > panel->days().span(1).second);
}

void EventsPanelTest::numbersAreWrittenAsTheReadoutWritesThem()
{
    // 1,200 readings of one day, a low spell of 1,500 s; volts logged with fewer decimals.
    using tarnwick::test::GeneratedLog;
    const auto form
        = chartedWindow(GeneratedLog(1, 6, 2024, 8, 0, 0).hold(12.7, 600).hold(11.5, 1500).text());
    QVERIFY(form);
    tarnwick::EventsPanel* panel = form->eventsPanel();
    const auto shown = [](const tarnwick::ReportTableModel& model, int column) {
        return model.data(model.index(0, column)).toString();
    };
    const struct {
        const tarnwick::ReportTableModel& model;
        int column;
        const char* text;
    } cases[] = {
        { panel->days(), 1, "2,100" },
        { panel->days(), 2, "11.50" },
        { panel->days(), 4, "12.70" },
        { panel->events(), 0, "low" },
        { panel->events(), 3, "1,499" },
        { panel->events(), 4, "11.50" },
    };
    for (const auto& c : cases)
        QCOMPARE(shown(c.model, c.column), QString::fromLatin1(c.text));
    // Copied rows keep the command line's form.
    QVERIFY2(panel->days().csvLine(0).startsWith(QStringLiteral("01/06/2024,2100,11.5,")),
        qPrintable(panel->days().csvLine(0)));
}

// A log outside the logger's plain form has no fast chart: the panel reads its readings from
// the log, as the page's script reads them, and keeps them for the next look.
void EventsPanelTest::literalPagesReadingsAreReadOnce()
{
    std::string log = knownLog("low and flat").log;
    log.replace(log.find(",12.60"), 6, ", +12.6e0");
    log.insert(0, "6/6/2024 11:59:59,'n/a'\n");
    const auto form = chartedWindow(log);
    QVERIFY(form);
    tarnwick::EventsPanel* panel = form->eventsPanel();
    QCOMPARE(rowsOf(panel->events()),
        expectedRows({ "low,06/06/2024 12:01:00,06/06/2024 12:08:30,450,10.2,,",
            "flat,06/06/2024 12:03:00,06/06/2024 12:04:30,90,10.2,," }));
    auto* notes = panel->findChild<QLabel*>(QStringLiteral("EventsNotes"));
    QVERIFY(notes->text().contains("1 reading whose volts are not a number left out"));

    // Gone from its place, the log is not read again for another battery kind.
    QVERIFY(QFile::remove(programDir_->filePath(QStringLiteral("LOG0001.CSV"))));
    QSignalSpy analysed(panel, &tarnwick::EventsPanel::analysed);
    panel->setBatteryKind(tarnwick::BatteryKind::lifepo4);
    QVERIFY(analysed.wait(kWaitMs));
    QVERIFY2(panel->report(), qPrintable(notes->text()));
    QVERIFY(notes->text().contains("do not look like a LiFePO4 battery"));
}

// The readings of the chart looked at go as soon as the next chart is on its way to the view,
// not once it has drawn: a year of them beside the next year's is what a machine runs out of.
void EventsPanelTest::earlierChartIsLetGoOnceTheNextIsShown()
{
    const auto form = chartedWindow(knownLog("cranks").log);
    QVERIFY(form);
    const std::weak_ptr<const tarnwick::FastChart> earlier = form->shownChart().fast;
    QVERIFY(!earlier.expired());

    const QString next = programDir_->filePath(QStringLiteral("LOG0002.CSV"));
    writeBytes(next, knownLog("low and flat").log);
    // Looked at once the view has taken the next chart, before its page can have drawn it.
    bool looked = false, heldOn = true, drawnFirst = false;
    tarnwick::BrowserView* view = form->WebBrowser1;
    QObject::connect(view, &tarnwick::BrowserView::chartDrawn, form.get(), [&] { drawnFirst = !looked; });
    QObject::connect(view, &tarnwick::BrowserView::readoutChanged, form.get(), [&](const QString& text) {
        if (!text.isEmpty() || looked)
            return;
        QTimer::singleShot(0, form.get(), [&] {
            looked = true;
            heldOn = !earlier.expired();
        });
    });
    QSignalSpy analysed(form->eventsPanel(), &tarnwick::EventsPanel::analysed);
    form->queueOutsideLogs({ next });
    QVERIFY(analysed.wait(kWaitMs));
    QVERIFY(looked);
    QVERIFY(!drawnFirst);
    QVERIFY(!heldOn);
    QCOMPARE(rowsOf(form->eventsPanel()->events()), expectedRows(knownLog("low and flat").events));
}

QTEST_MAIN(EventsPanelTest)
#include "EventsPanelTest.moc"
