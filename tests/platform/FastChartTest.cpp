/*
 * Takes each log through one browser view twice, first with the chart's columns and then with
 * nullptr, and compares what the page gives back. The readings, readout, tooltip, picture and axis
 * extremes are asked of the page by script, after waitForChart has seen the chart drawn. A log the
 * columns cannot hold shows itself as a null chart from chartOf. The tests share one view and one
 * program folder, so a test that resizes the view must put its size back.
 */
#include "FastChartPages.h"
#include "ViewDriver.h"
#include "chart/ProgramPaths.h"
#include "platform/BrowserView.h"

#include <QDateTime>
#include <QJsonObject>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <optional>

// The window shows a chart from its binary columns where it can, and from the page's data
// literal otherwise; these tests show the two give the same chart and the same behaviour.

namespace {

using namespace tarnwick::testing;

// Gives an empty text both when the page has no tooltip and when it is hidden, which is how hover
// tells that it must try again.
const QString kTooltip
    = QStringLiteral("(function () { var t = document.querySelector('.tw-tooltip');"
                     " return t && t.style.display === 'block' ? t.textContent : ''; })()");

// The view's time axis as the chart lays it out, in CSS pixels of the page.
struct Axis {
    // min and max bound the time now shown, dataMin and dataMax the whole log, all in
    // milliseconds; left and width are the plot's.
    double min = 0, max = 0, dataMin = 0, dataMax = 0, left = 0, width = 0;

    // Linear across the plot: with left 50, width 900 and a range of 900,000 ms, x = 350 lies
    // 300,000 ms after min. The width must not be 0.
    double timeAt(double xCss) const { return min + (xCss - left) / width * (max - min); }
};

Axis axisOf(tarnwick::BrowserView& view)
{
    // The extremes and the plot are asked for in two calls, so the chart should be at rest when
    // this runs.
    const QJsonObject e = evaluateJson(view, kChart + ".xAxis[0].getExtremes()");
    const QJsonObject r = evaluateJson(view, kChart + ".plotRect()");
    return { e["min"].toDouble(), e["max"].toDouble(), e["dataMin"].toDouble(), e["dataMax"].toDouble(),
        r["left"].toDouble(), r["width"].toDouble() };
}

} // namespace

// QtTest runs the private slots as tests, initTestCase before the others, and calls a slot ending
// in _data first to fill the rows of its namesake. hover stays outside the slots as a helper.
class FastChartTest : public tarnwick::testing::FastChartFixture {
    Q_OBJECT
public:
    // QTEST_MAIN calls this before it makes the application object.
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase();
    void drawsTheSameChartBothWays_data();
    void drawsTheSameChartBothWays();
    void refusesWhatTheColumnsCannotHold_data();
    void refusesWhatTheColumnsCannotHold();
    void showsTheSameTooltipBothWays();
    void zoomsAndDragsTheSameBothWays_data();
    void zoomsAndDragsTheSameBothWays();

private:
    QString hover(QPoint point);
};

void FastChartTest::initTestCase()
{
    // If this fails, QtTest runs none of the tests, so they may count on folder_ and view_.
    QVERIFY(prepareView());
}

// Moves the mouse to `point` of the view until the chart shows its tooltip; the tooltip's text.
QString FastChartTest::hover(QPoint point)
{
    QWidget* surface = view_->focusProxy() ? view_->focusProxy() : view_.get();
    // A busy machine's browser may drop a move that arrives before it has taken the page in.
    for (int attempt = 0; attempt < 25; ++attempt) {
        // Goes one pixel off and back, so that every attempt is a real move even when the mouse
        // already rests at `point`. The waits between attempts add up to about five seconds.
        moveMouse(surface, point + QPoint(0, attempt % 2 ? -1 : 1));
        moveMouse(surface, point);
        const QString text = evaluate(*view_, kTooltip).toString();
        if (!text.isEmpty())
            return text;
        QTest::qWait(200);
    }
    // Empty means the tooltip never came; the callers check for that.
    return {};
}

void FastChartTest::drawsTheSameChartBothWays_data()
{
    // One row is the lines of each log, without header, and the number of readings the page must
    // end up with.
    QTest::addColumn<QList<QStringList>>("logs");
    QTest::addColumn<int>("readings");

    // Add appends each log to the merged one: the second overlaps the first, the third
    // comes before both in time.
    QTest::newRow("merged, overlapping logs") << QList<QStringList> { minutes(10, 0, 60, 0, 12.0),
        minutes(10, 30, 60, 30, 13.0), minutes(8, 0, 30, 0, 11.5) }
                                              << 150;
    // Three readings share 10:03:00 with different volts, so both ways must also agree on the
    // order of equal times.
    QTest::newRow("readings out of order, some at one time") << QList<QStringList> { {
        "21/02/2020 10:05:00,12.50",
        "21/02/2020 10:01:00,12.10",
        "21/02/2020 10:03:00,12.30",
        "21/02/2020 10:03:00,12.35",
        "20/02/2020 23:59:00,11.90",
        "21/02/2020 10:03:00,12.31",
        "21/02/2020 10:02:00,12.20",
    } } << 7;
    // The test looks for this row by its name to check the readout's gaps; rename both together.
    QTest::newRow("gaps in time") << QList<QStringList> { {
        "01/01/2020 00:00:00,12.00",
        "01/01/2020 00:01:00,12.01",
        "15/03/2020 12:00:00,12.50",
        "15/03/2020 12:00:01,12.51",
        "30/12/2021 18:30:00,11.00",
    } } << 5;
    // The page takes a columns file past its first request's 256 KB (about a byte a reading
    // here) in pieces of 131,072 readings: the first log fills the first piece, the earlier
    // second log starts the next.
    QTest::newRow("readings in several pieces")
        << QList<QStringList> { seconds(QDateTime({ 2020, 2, 21 }, { 12, 0 }, Qt::UTC), 131072, 1200),
               seconds(QDateTime({ 2020, 2, 21 }, { 0, 0 }, Qt::UTC), 200000, 1150) }
        << 331072;
    // The first and the last time are the same here, so the log spans no time at all.
    QTest::newRow("a single reading") << QList<QStringList> { { "21/02/2020 10:00:00,12.64" } } << 1;
    QTest::newRow("two-digit years") << QList<QStringList> { {
        "21/02/20 10:00:00,12.00",
        "21/02/99 10:00:00,12.10",
        "01/01/00 00:00:00,12.20",
        "31/12/01 23:59:59,12.30",
    } } << 4;
    // 19/01/2038 03:14:08 is one second more than signed 32-bit seconds since 1970 can count, and
    // the years 100 and 1000 give times far below zero.
    QTest::newRow("four-digit years") << QList<QStringList> { {
        "21/02/1999 10:00:00,12.00",
        "29/02/2000 10:00:00,12.10",
        "19/01/2038 03:14:08,12.20",
        "31/12/9999 23:59:59,12.30",
        "01/01/0100 00:00:00,12.40",
        "01/01/1000 00:00:00,12.50",
    } } << 6;
    // All seven lines count as readings: a date the calendar lacks, such as 29/02/2019, is neither
    // dropped nor refused.
    QTest::newRow("days and months past their end") << QList<QStringList> { {
        "31/02/2020 10:00:00,12.00",
        "29/02/2019 10:00:00,12.10",
        "32/12/2020 10:00:00,12.20",
        "01/13/2020 10:00:00,12.30",
        "00/03/2020 10:00:00,12.40",
        "15/99/2020 10:00:00,12.50",
        "9999/12/2020 10:00:00,12.60",
    } } << 7;
    QTest::newRow("month 00") << QList<QStringList> { {
        "15/00/2020 10:00:00,12.00",
        "15/01/2020 10:00:00,12.10",
        "01/00/00 00:00:00,12.20",
        "31/00/2020 23:59:59,12.30",
    } } << 4;
    // 24:00:00 on the 21st and 00:00:00 on the 22nd are two ways to write one moment.
    QTest::newRow("midnight and the day's last second") << QList<QStringList> { {
        "21/02/2020 00:00:00,12.00",
        "21/02/2020 23:59:59,12.10",
        "21/02/2020 24:00:00,12.20",
        "22/02/2020 00:00:00,12.30",
        "28/02/2019 23:59:59,12.40",
        "31/12/2020 23:59:59,12.50",
    } } << 6;
    // Times of two or three parts are taken; those of one or four are among the refused lines
    // further down.
    QTest::newRow("hh:mm times") << QList<QStringList> { {
        "21/02/2020 10:05,12.50",
        "21/02/2020 10:06:30,12.60",
        "21/02/2020 9:07,12.70",
        "21/02/2020 00:00,12.80",
        "21/02/2020 23:59,12.90",
    } } << 5;
    // 9999 has four digits, as many as the columns are shown to take: a part of five is refused
    // below.
    QTest::newRow("time parts past their end") << QList<QStringList> { {
        "21/02/2020 10:60:00,12.00",
        "21/02/2020 10:59:60,12.10",
        "21/02/2020 99:99:99,12.20",
        "21/02/2020 0:0:9999,12.30",
    } } << 4;
    // Read as octal, 010 would be eight; here it is a plain ten, in the dates and times as in the
    // volts.
    QTest::newRow("parts with leading zeros") << QList<QStringList> { {
        "021/002/2020 010:005:007,012.50",
        "0021/0002/0020 0010:0005:0007,0012.50",
        "08/09/2020 08:09:09,09.5",
        "07/07/07 07:07:07,07",
    } } << 4;
    // kReadings spells out -0, so a way that lost the sign of zero would fail here.
    QTest::newRow("negative volts") << QList<QStringList> { {
        "21/02/2020 10:00:00,-12.5",
        "21/02/2020 10:01:00,-0.01",
        "21/02/2020 10:02:00,-0",
        "21/02/2020 10:03:00,-.5",
        "21/02/2020 10:04:00,-007.25",
        "21/02/2020 10:05:00,3.5",
    } } << 6;
    // 9007199254740993 is 2^53 + 1, which no double holds: it lies halfway between two doubles and
    // rounds to 9007199254740992. Both ways must round such values alike, to the last bit.
    QTest::newRow("large and long volts") << QList<QStringList> { {
        "21/02/2020 10:00:00,123456.789",
        "21/02/2020 10:01:00,99999999999999999999",
        "21/02/2020 10:02:00,0.12345678901234567890",
        "21/02/2020 10:03:00,1234567890123.456",
        "21/02/2020 10:04:00,12345678901.2345",
        "21/02/2020 10:05:00,9007199254740993",
        "21/02/2020 10:06:00,.5",
        "21/02/2020 10:07:00,5.",
        "21/02/2020 10:08:00,0",
        "21/02/2020 10:09:00,0.1",
        // As long as volts may be.
        "21/02/2020 10:10:00," + QString(64, QLatin1Char('9')),
    } } << 11;
}

void FastChartTest::drawsTheSameChartBothWays()
{
    QFETCH(QList<QStringList>, logs);
    QFETCH(int, readings);
    std::vector<std::string> texts;
    for (const QStringList& log : logs)
        texts.push_back(logText(log));
    const Road fast = chartOf(texts);
    QVERIFY2(fast, "the chart should take the fast road");
    // Only the row of 331,072 readings is this long; the next longest has 150.
    if (readings > 1000) {
        // A logger's readings: the columns in steps, as the page decodes them piece by piece.
        QCOMPARE(fast->encoding.times, tarnwick::ColumnsEncoding::Times::steps);
        QCOMPARE(fast->encoding.volts, tarnwick::ColumnsEncoding::Volts::nibbles16);
    }

    const std::optional<Shown> columns = show(fast);
    QVERIFY(columns);
    const std::optional<Shown> literal = show(nullptr);
    QVERIFY(literal);
    // The literal's count is held against the row's number first, so the comparisons after it
    // cannot pass on two charts that lack the same readings.
    QCOMPARE(literal->count, readings);
    QCOMPARE(columns->readings, literal->readings);
    QCOMPARE(columns->readoutNumbers, literal->readoutNumbers);
    QCOMPARE(columns->readout, literal->readout);
    QVERIFY(!literal->readout.isEmpty());
    // The longest runs from 15/03/2020 12:00:01 to 30/12/2021 18:30:00, which is 655 days, 6 hours
    // and some 29 minutes; the other is the 74 days before 15/03/2020. The steps of a minute and
    // of a second are no gaps.
    if (QByteArray(QTest::currentDataTag()) == "gaps in time")
        QVERIFY2(literal->readout.endsWith(" · 2 gaps, longest 655 d 06 h"), qPrintable(literal->readout));
    // Compared pixel by pixel. On a difference both pictures are saved, and the temporary folder
    // is kept, as it would otherwise be deleted with the fixture.
    if (columns->picture != literal->picture) {
        columns->picture.save(program_.filePath("columns.png"));
        literal->picture.save(program_.filePath("literal.png"));
        program_.setAutoRemove(false);
        QFAIL(qPrintable("the pictures differ; see " + program_.path()));
    }
}

void FastChartTest::refusesWhatTheColumnsCannotHold_data()
{
    QTest::addColumn<QString>("line");
    // Each among readings the fast road takes: one such line sends the whole log the other way.
    QTest::newRow("quoted volts") << "21/02/2020 10:30:00,'12.5'";
    // The value is a plain 12.5; it is the way it is written that the columns refuse.
    QTest::newRow("volts with an exponent") << "21/02/2020 10:30:00,1.25e1";
    QTest::newRow("a blank before the volts") << "21/02/2020 10:30:00, 12.5";
    // A double ends near 1.8e308, so this has no finite value, besides having an exponent.
    QTest::newRow("volts beyond a double") << QString("21/02/2020 10:30:00,1e400");
    QTest::newRow("a part of five digits") << "21/02/02020 10:30:00,12.5";
    QTest::newRow("a time of one part") << "21/02/2020 10,12.5";
    QTest::newRow("a time of four parts") << "21/02/2020 10:30:00:00,12.5";
    QTest::newRow("a signed month") << "21/-2/2020 10:30:00,12.5";
}

void FastChartTest::refusesWhatTheColumnsCannotHold()
{
    QFETCH(QString, line);
    QStringList log = minutes(10, 0, 10, 0, 12.0);
    // Goes in between 10:04 and 10:05, so good readings stand on both sides of the refused line.
    log.insert(5, line);
    const Road fast = chartOf({ logText(log) });
    QVERIFY(!fast);
    // The page as written still shows the chart.
    navigate(nullptr);
    QVERIFY(view_->waitForChart(30000));
}

void FastChartTest::showsTheSameTooltipBothWays()
{
    QStringList log = minutes(10, 0, 60, 0, 13.0);
    // Index 30 is the reading of 10:30. The others run from 13.00 to 13.59, so a tooltip with
    // 12.34 can only be this one's.
    log[30] = "21/02/2020 10:30:00,12.34";
    const Road fast = chartOf({ logText(log) });
    QVERIFY(fast);
    QString tips[2];
    for (int road = 0; road < 2; ++road) {
        navigate(road == 0 ? fast : nullptr);
        QVERIFY(view_->waitForChart(30000));
        // Months count from 0 in Date.UTC, so 1 is February. The view has its designed size here,
        // so the page's pixels serve as the view's without scaling.
        const QJsonObject at
            = evaluateJson(*view_, kChart + ".valueToPixel(Date.UTC(2020,1,21,10,30,0), 12.34)");
        tips[road] = hover(QPoint(qRound(at["x"].toDouble()), qRound(at["y"].toDouble())));
        // Checked for each way, so that two empty texts cannot pass as equal.
        QVERIFY2(tips[road].contains(QLatin1String("12.34")), qPrintable(tips[road]));
    }
    QCOMPARE(tips[0], tips[1]);
}

void FastChartTest::zoomsAndDragsTheSameBothWays_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("at the designed size") << 1;
    // The page is zoomed to fit: the mouse's place in the view must map to the page's.
    QTest::newRow("at twice the designed size") << 2;
}

void FastChartTest::zoomsAndDragsTheSameBothWays()
{
    QFETCH(int, scale);
    view_->resize(tarnwick::BrowserView::kDesignedSize * scale);
    // Runs when the test returns early on a failed check too, so the next row or test finds the
    // designed size again.
    const auto restoreSize = qScopeGuard([&] { view_->resize(tarnwick::BrowserView::kDesignedSize); });
    // 1,439 readings, from 00:00 to 23:58, the volts rising from 12.00 to 26.38.
    const Road fast = chartOf({ logText(minutes(0, 0, 24 * 60 - 1, 0, 12.0)) });
    QVERIFY(fast);

    QString zoomed[2], dragged[2];
    for (int road = 0; road < 2; ++road) {
        navigate(road == 0 ? fast : nullptr);
        QVERIFY(view_->waitForChart(30000));
        // The places below are worked out in the page's pixels and multiplied by `scale`, which
        // holds only at this zoom.
        QCOMPARE(view_->zoomFactor(), double(scale));
        // Each page may come with its own widget to take the input.
        QWidget* surface = view_->focusProxy() ? view_->focusProxy() : view_.get();

        // The wheel zooms in around the time under the mouse, a third into the plot.
        const Axis before = axisOf(*view_);
        const QJsonObject plot = evaluateJson(*view_, kChart + ".plotRect()");
        // Rounded because the mouse takes whole pixels; the times before and after are then read
        // at the very place it points to.
        const double xCss = std::round(before.left + before.width / 3);
        const QPoint mouse(
            int(xCss) * scale, int(plot["top"].toDouble() + plot["height"].toDouble() / 2) * scale);
        // A tooltip shows that the page has taken in the mouse's place before the wheel turns
        // there.
        QVERIFY(!hover(mouse).isEmpty());
        const QString unzoomed = extremesOf(*view_);
        // An angle of 360 is three notches of 120 each. The page answers in its own time, so the
        // extremes are polled until they change.
        QWheelEvent wheel(mouse, surface->mapToGlobal(mouse), QPoint(), QPoint(0, 360), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(surface, &wheel);
        QTRY_VERIFY_WITH_TIMEOUT(extremesOf(*view_) != unzoomed, 10000);
        const Axis after = axisOf(*view_);
        // One pixel's worth of time before the zoom: 86,400,000 ms over 900 pixels would be 96,000
        // ms. The time under the mouse may drift by no more than that.
        const double perPixel = (before.max - before.min) / before.width;
        QVERIFY2(after.max - after.min < 0.9 * (before.max - before.min), qPrintable(extremesOf(*view_)));
        QVERIFY2(std::abs(after.timeAt(xCss) - before.timeAt(xCss)) <= perPixel,
            qPrintable(QStringLiteral("%1 ms off").arg(after.timeAt(xCss) - before.timeAt(xCss))));
        zoomed[road] = extremesOf(*view_);

        // Dragging the navigator's window moves the view by as much of the whole log.
        const QJsonObject window
            = evaluateJson(*view_, "document.querySelector('.tw-nav-window').getBoundingClientRect()");
        const double maskWidth
            = evaluate(*view_, "document.querySelector('.tw-nav-mask').getBoundingClientRect().width")
                  .toDouble();
        // The middle of the navigator's window, well away from its edges.
        const QPoint grip(int(window["left"].toDouble() + window["width"].toDouble() / 2) * scale,
            int(window["top"].toDouble() + window["height"].toDouble() / 2) * scale);
        const int shiftCss = 40;
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, grip);
        // Moves in four steps of 10 page pixels, which are 20 of the view's at twice the size, so
        // the page sees a drag and not a jump.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(surface, grip + QPoint(step * shiftCss / 4 * scale, 0));
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, grip + QPoint(shiftCss * scale, 0));
        QTRY_VERIFY_WITH_TIMEOUT(extremesOf(*view_) != zoomed[road], 10000);
        const Axis moved = axisOf(*view_);
        // The mask's width stands for the whole log. With 86,280,000 ms of data over 800 pixels,
        // 40 pixels are 4,314,000 ms, and the view may be off by 1 % of that, 43,140 ms.
        const double expected = shiftCss * (after.dataMax - after.dataMin) / maskWidth;
        QVERIFY2(std::abs((moved.min - after.min) - expected) < 0.01 * expected,
            qPrintable(QStringLiteral("moved %1 ms, not %2").arg(moved.min - after.min).arg(expected)));
        // Dragging shifts the range and must not resize it; the 1 ms leaves room for rounding.
        QVERIFY(std::abs((moved.max - moved.min) - (after.max - after.min)) < 1);
        dragged[road] = extremesOf(*view_);
    }
    // Each way has passed on its own within tolerances; between the two, the extremes must match
    // as text, to the last digit.
    QCOMPARE(zoomed[0], zoomed[1]);
    QCOMPARE(dragged[0], dragged[1]);
}

QTEST_MAIN(FastChartTest)
#include "FastChartTest.moc"
