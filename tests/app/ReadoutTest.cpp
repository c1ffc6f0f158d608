#include "QtTestSupport.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QLabel>
#include <QStatusBar>
#include <QTextDocument>
#include <QtTest>

using namespace tarnwick::testing;
using tarnwick::TForm1;

// The chart's readout at the right of the status bar, beside the status line.
class ReadoutTest : public WindowFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readoutSitsRightOfTheStatusLine();
    void statusLineStaysWholeBesideTheReadout();
    void theReadoutsTooltipIsPlainText_data();
    void theReadoutsTooltipIsPlainText();
};

void ReadoutTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void ReadoutTest::init()
{
    QVERIFY(makeProgramFolderAndCard());
}

void ReadoutTest::cleanup()
{
    removeFolders();
}

void ReadoutTest::readoutSitsRightOfTheStatusLine()
{
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* readout = form.findChild<QLabel*>("ChartReadout");
    auto* status = form.findChild<QLabel*>("StatusText");
    QVERIFY(readout && status);
    QCOMPARE(form.chartReadout(), QString());

    const QString text = "86,400 readings · 14/03 12:00 – 15/03 11:59 · min 10.38 V at 15/03 07:41 · "
                         "max 13.62 V · mean <b>12.71</b> V";
    form.setChartReadout(text);
    form.setStatusLine(card("a.csv"));
    QCOMPARE(form.chartReadout(), text);
    QCOMPARE(readout->textFormat(), Qt::PlainText);
    QCOMPARE(form.statusLine(), card("a.csv"));
    QTRY_VERIFY(readout->width() > 300);
    QCOMPARE(readout->parentWidget(), form.StatusBar1);
    QVERIFY(status->geometry().right() < readout->geometry().left());
    QCOMPARE(readout->geometry().top(), status->geometry().top());

    // However long the readout, the window keeps its size.
    const QSize size = form.size();
    form.setChartReadout(text.repeated(20));
    form.setStatusLine(card("a.csv").repeated(20));
    QTest::qWait(50);
    QCOMPARE(form.size(), size);
    QVERIFY(form.minimumWidth() <= 892);
}

void ReadoutTest::statusLineStaysWholeBesideTheReadout()
{
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* readout = form.findChild<QLabel*>("ChartReadout");
    auto* status = form.findChild<QLabel*>("StatusText");
    // The second Add's: "<js>/New.csv + <added log>".
    form.queueOutsideLogs({ card("a.csv"), card("b.csv"), card("c.csv") });
    const QString added = merged() + " + " + card("c.csv");
    QTRY_COMPARE(form.statusLine(), added);
    waitUntilSettled(form);
    QTRY_VERIFY(form.chartReadout().startsWith("4 readings"));

    // At the designed size, with a readout far longer than the room beside the status line.
    QCOMPARE(form.width(), 892);
    const QString longReadout = form.chartReadout().repeated(3);
    form.setChartReadout(longReadout);
    QTRY_VERIFY(readout->toolTip() == longReadout);
    QVERIFY(status->width() >= status->fontMetrics().horizontalAdvance(added));
    QVERIFY(status->geometry().right() < readout->geometry().left());
    QVERIFY(readout->geometry().right() <= form.StatusBar1->width());
    QVERIFY(readout->text().endsWith(QChar(0x2026)));
    // A screen reader hears the whole of it.
    QCOMPARE(readout->accessibleName(), longReadout);
    QVERIFY2(readout->text().size() > 10, "the readout keeps what room is left");
    QCOMPARE(form.chartReadout(), longReadout);

    // Room enough: all of it, no tooltip.
    form.setChartReadout("4 readings");
    QTRY_COMPARE(readout->text(), QString("4 readings"));
    QCOMPARE(readout->accessibleName(), QString("4 readings"));
    QCOMPARE(readout->toolTip(), QString());
}

void ReadoutTest::theReadoutsTooltipIsPlainText_data()
{
    QTest::addColumn<QString>("readout");
    QTest::addRow("an image") << "<img src=\"file:///usr/share/pixmaps/debian-logo.png\"> 4 readings";
    QTest::addRow("bold") << "4 readings · mean <b>12.71</b> V";
    QTest::addRow("a link") << "<a href=\"https://example.org/\">4 readings</a>";
    QTest::addRow("an entity and a line break") << "4 &amp; 5 readings<br>min 1 V";
    QTest::addRow("plain, with a less-than sign") << "4 readings · min 1 < 2 V";
}

void ReadoutTest::theReadoutsTooltipIsPlainText()
{
    QFETCH(QString, readout);
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* label = form.findChild<QLabel*>("ChartReadout");
    QVERIFY(label);
    // Far too long for the room beside the status line, so that it is cut short.
    const QString text = readout + QString(" · 86,400 readings").repeated(20);
    form.setChartReadout(text);
    QTRY_VERIFY(!label->toolTip().isEmpty());
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // As a tooltip shows it: as rich text when it looks like rich text.
    const QString tip = label->toolTip();
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    QCOMPARE(shown.toPlainText(), text);
    QVERIFY(!shown.toHtml().contains("<img", Qt::CaseInsensitive));
    QVERIFY(!shown.toHtml().contains("<a ", Qt::CaseInsensitive));
}

QTEST_MAIN(ReadoutTest)
#include "ReadoutTest.moc"
