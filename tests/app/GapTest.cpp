#include "QtTestSupport.h"
#include "ViewDriver.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace tarnwick::testing;
using tarnwick::TForm1;

// Where the logger stopped, the drawn line breaks and the readout counts the gap.
class GapTest : public WindowFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aGapIsABreakInTheDrawnLine();
};

void GapTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void GapTest::init()
{
    QVERIFY(makeProgramFolderAndCard());
}

void GapTest::cleanup()
{
    removeFolders();
}

void GapTest::aGapIsABreakInTheDrawnLine()
{
    // An hour of readings a minute apart, three hours without any, another hour; all level.
    const QDateTime start(QDate(2021, 3, 15), QTime(10, 0), Qt::UTC);
    std::string log;
    for (int minute = 0; minute < 300; ++minute) {
        if (minute < 60 || minute >= 240)
            log += start.addSecs(minute * 60).toString("dd/MM/yyyy hh:mm:ss").toStdString() + ",12.50\r\n";
    }
    writeBytes(card("gap.csv"), log);
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.queueOutsideLogs({ card("gap.csv") });
    QTRY_COMPARE(form.statusLine(), card("gap.csv"));
    waitUntilSettled(form);
    QTRY_VERIFY_WITH_TIMEOUT(form.chartReadout().startsWith("120 readings · "), kChartWaitMs);
    QVERIFY2(form.chartReadout().endsWith(" · 1 gap of 3 h 01 min"), qPrintable(form.chartReadout()));

    // Where the line would be at a time, in the view's pixels.
    const auto at = [&](const QDateTime& time) {
        const QJsonObject p = QJsonDocument::fromJson(
            evaluate(*form.WebBrowser1,
                QString("JSON.stringify($('#container').highcharts().valueToPixel(%1, 12.5))")
                    .arg(time.toMSecsSinceEpoch()))
                .toString()
                .toUtf8())
                                  .object();
        return QPoint(qRound(p["x"].toDouble()), qRound(p["y"].toDouble()));
    };
    // Once the chart has taken in the view's size (the events panel docks with the first chart).
    const QImage picture = form.WebBrowser1->drawImage();
    const auto lineAround = [&](QPoint p) {
        int blue = 0;
        for (int y = p.y() - 4; y <= p.y() + 4; ++y) {
            for (int x = p.x() - 3; x <= p.x() + 3; ++x) {
                const QColor c
                    = picture.pixelColor(x * picture.devicePixelRatio(), y * picture.devicePixelRatio());
                blue += c.blue() > 160 && c.red() < 100 && c.green() < 100;
            }
        }
        return blue;
    };
    QVERIFY2(lineAround(at(start.addSecs(30 * 60))) > 0, "the line before the gap");
    QVERIFY2(lineAround(at(start.addSecs(270 * 60))) > 0, "the line after it");
    QCOMPARE(lineAround(at(start.addSecs(150 * 60))), 0);
}

QTEST_MAIN(GapTest)
#include "GapTest.moc"
