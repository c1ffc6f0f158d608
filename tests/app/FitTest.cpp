// The window's chart fills its view at any window size, with and without the docked events
// panel, judged from a picture of the view; and the panel's first place is on screen. Run on
// screens of several sizes (TARNWICK_TEST_SCREEN names the one expected).
#include "GeneratedLog.h"
#include "QtTestSupport.h"
#include "ViewDriver.h"
#include "WindowFixture.h"
#include "app/EventsPanel.h"
#include "app/PanelPlace.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace tarnwick::testing;
using tarnwick::TForm1;

namespace {

// The navigator's frame and the scrollbar's thumb, as the chart's style sheet colours them.
constexpr QRgb kMaskBorder = 0xB2B1B6;
constexpr QRgb kScrollThumb = 0xBFC8D1;
// The lowest reading of the log below: 9.40 V at 08:30:00.
constexpr double kLowestVolts = 9.4;

bool near(QRgb a, QRgb b, int tolerance = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The readings' line, drawn in the template's pure blue.
bool blue(QRgb c)
{
    return qBlue(c) > 180 && qRed(c) < 110 && qGreen(c) < 110;
}

/// The first and last column of row `y` in `colour`.
std::pair<int, int> extentOf(const QImage& image, int y, QRgb colour)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (near(image.pixel(x, y), colour)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return { first, last };
}

/// The rows of the navigator's frame: its top and bottom edges, the rows mostly its colour.
std::optional<std::pair<int, int>> navigatorEdges(const QImage& image)
{
    std::optional<std::pair<int, int>> edges;
    for (int y = 0; y < image.height(); ++y) {
        const auto [first, last] = extentOf(image, y, kMaskBorder);
        if (first < 0 || last - first < image.width() / 2)
            continue;
        if (!edges)
            edges = { y, y };
        edges->second = y;
    }
    return edges;
}

struct Case {
    const char* name;
    bool maximised;
    bool panel;
};

} // namespace

class FitTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(tarnwick::testing::useOwnSettings(settingsDir_));
        // Run on the screen the test was meant for.
        const QString expected = qEnvironmentVariable("TARNWICK_TEST_SCREEN");
        const QSize screen = QGuiApplication::primaryScreen()->size();
        if (!expected.isEmpty())
            QCOMPARE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), expected);
    }
    void init()
    {
        programDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(programDir_->isValid());
    }
    void cleanup()
    {
        programDir_.reset();
        QSettings().clear();
    }

    void chartFillsTheView_data();
    void chartFillsTheView();
    void panelFirstOpensDockedOnScreen();
    void panelIsNeverRestoredOffScreen();

private:
    std::unique_ptr<TForm1> chartedWindow()
    {
        using tarnwick::test::GeneratedLog;
        return tarnwick::testing::chartedWindow(*programDir_,
            GeneratedLog(1, 6, 2024, 8, 0, 0).hold(12.6, 1800).hold(kLowestVolts, 20).hold(12.6, 1800).text(),
            true);
    }

    QTemporaryDir settingsDir_;
    std::unique_ptr<QTemporaryDir> programDir_;
};

void FitTest::chartFillsTheView_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("panel");
    for (const Case c :
        { Case { "designed size", false, false }, Case { "designed size, panel docked", false, true },
            Case { "maximised", true, false }, Case { "maximised, panel docked", true, true } })
        QTest::newRow(c.name) << c.maximised << c.panel;
}

void FitTest::chartFillsTheView()
{
    QFETCH(bool, maximised);
    QFETCH(bool, panel);
    const auto form = chartedWindow();
    QVERIFY(form);
    tarnwick::BrowserView* view = form->WebBrowser1;
    if (maximised) {
        // What a window manager gives a maximised window; under Xvfb there is none to ask.
        form->showMaximized();
        form->setGeometry(form->screen()->availableGeometry());
    }
    QCOMPARE(form->eventsPanel()->isVisible(), true);
    if (!panel)
        form->eventsPanel()->hide();
    QTRY_VERIFY(form->eventsPanel()->isVisible() == panel);
    if (maximised)
        QTRY_VERIFY(form->width() > 1300);
    const QImage picture = view->drawImage();
    QCOMPARE(picture.size(), view->size());
    const QString where = QStringLiteral("view %1 x %2").arg(view->width()).arg(view->height());

    // The navigator's frame, its bottom edge inside the view and spanning nearly its width.
    const auto edges = navigatorEdges(picture);
    QVERIFY2(edges, qPrintable(where + ": no navigator"));
    const double zoom = view->zoomFactor();
    QVERIFY2(edges->second - edges->first >= 30 * zoom, qPrintable(where));
    QVERIFY2(edges->second < picture.height() - 10 * zoom, qPrintable(where));
    // The scrollbar under it, close to the view's foot: no blank band below. Its thumb, the
    // whole log in view, spans the plot's width: no blank bands at the sides.
    int thumbRow = -1;
    for (int y = edges->second + 1; y < picture.height() && thumbRow < 0; ++y) {
        if (extentOf(picture, y, kScrollThumb).first >= 0)
            thumbRow = y;
    }
    QVERIFY2(thumbRow > 0, qPrintable(where + ": no scrollbar"));
    QVERIFY2(picture.height() - thumbRow < 40 * zoom,
        qPrintable(QStringLiteral("%1: thumb at %2").arg(where).arg(thumbRow)));
    const auto [left, right] = extentOf(picture, thumbRow + 2, kScrollThumb);
    QVERIFY2(right - left > 0.8 * picture.width(),
        qPrintable(QStringLiteral("%1: thumb %2..%3").arg(where).arg(left).arg(right)));

    // The lowest reading is drawn where the chart says, above the navigator.
    const QJsonObject at = QJsonDocument::fromJson(
        evaluate(*view,
            QStringLiteral("JSON.stringify(tarnwickChart().valueToPixel(Date.UTC(2024,5,1,8,30,10), %1))")
                .arg(kLowestVolts))
            .toString()
            .toUtf8())
                               .object();
    const QPoint lowest(qRound(at["x"].toDouble() * zoom), qRound(at["y"].toDouble() * zoom));
    QVERIFY2(lowest.y() > 0 && lowest.y() < edges->first,
        qPrintable(QStringLiteral("%1: lowest at %2").arg(where).arg(lowest.y())));
    bool drawn = false;
    for (int dy = -3; dy <= 3 && !drawn; ++dy) {
        for (int dx = -3; dx <= 3 && !drawn; ++dx)
            drawn = picture.rect().contains(lowest + QPoint(dx, dy))
                && blue(picture.pixel(lowest + QPoint(dx, dy)));
    }
    QVERIFY2(drawn,
        qPrintable(QStringLiteral("%1: no line at %2, %3").arg(where).arg(lowest.x()).arg(lowest.y())));
}

void FitTest::panelFirstOpensDockedOnScreen()
{
    const auto form = chartedWindow();
    QVERIFY(form);
    tarnwick::EventsPanel* panel = form->eventsPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->isFloating());
    QCOMPARE(form->dockWidgetArea(panel), Qt::BottomDockWidgetArea);
    const QRect screen = form->screen()->availableGeometry();
    const QRect placed(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    QVERIFY2(screen.contains(placed),
        qPrintable(QStringLiteral("%1,%2 %3 x %4")
                       .arg(placed.x())
                       .arg(placed.y())
                       .arg(placed.width())
                       .arg(placed.height())));
    // Under the chart, with room for rows; the chart keeps room of its own.
    QVERIFY(placed.top() >= form->WebBrowser1->mapToGlobal(QPoint(0, form->WebBrowser1->height())).y());
    QVERIFY(panel->height() >= 150);
    QVERIFY(form->WebBrowser1->height() >= 250);
}

void FitTest::panelIsNeverRestoredOffScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // Left floating far off the screen, and larger than it, by the last run.
        const auto form = chartedWindow();
        QVERIFY(form);
        tarnwick::EventsPanel* panel = form->eventsPanel();
        panel->setFloating(true);
        panel->resize(screen.width() + 300, 400);
        panel->move(screen.right() + 500, screen.bottom() + 500);
        QTRY_VERIFY(panel->isFloating());
        form->close();
    }
    const auto form = chartedWindow();
    QVERIFY(form);
    tarnwick::EventsPanel* panel = form->eventsPanel();
    QVERIFY(panel->isFloating());
    QTRY_VERIFY2(screen.contains(panel->frameGeometry()),
        qPrintable(QStringLiteral("%1,%2 %3 x %4")
                       .arg(panel->frameGeometry().x())
                       .arg(panel->frameGeometry().y())
                       .arg(panel->frameGeometry().width())
                       .arg(panel->frameGeometry().height())));

    // The rule itself: moved the least, made smaller only where larger than the screen.
    const QRect area(0, 0, 1366, 738);
    const struct {
        QRect frame;
        QRect placed;
    } cases[] = {
        { QRect(100, 100, 400, 300), QRect(100, 100, 400, 300) },
        { QRect(1200, 600, 400, 300), QRect(966, 438, 400, 300) },
        { QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300) },
        { QRect(10, 500, 1600, 900), QRect(0, 0, 1366, 738) },
    };
    for (const auto& c : cases)
        QCOMPARE(tarnwick::placedInside(c.frame, area), c.placed);
}

QTEST_MAIN(FitTest)
#include "FitTest.moc"
