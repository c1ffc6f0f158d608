/*
 * Drives the real window through the question asked when a log holds damaged lines, pressing the
 * button that charts what can still be read. Each test writes its logs to the card, arms a handler
 * for the message box, then queues the log, because the handler must be waiting before the box
 * opens. One test expects a chart of the remaining readings; the other expects a second message
 * and the earlier chart untouched.
 */
#include "QtTestSupport.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include <memory>

using namespace tarnwick::testing;
using tarnwick::TForm1;

// Chart the Rest, offered beside OK when a damaged line stops a chart.
class ChartTheRestTest : public WindowFixture {
    Q_OBJECT
public:
    // QTEST_MAIN calls this before it constructs the application object, so the preparation cannot
    // move to initTestCase.
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chartTheRestChartsACutShortLog();
    void chartTheRestWithNothingLeftKeepsTheChart();
};

void ChartTheRestTest::initTestCase()
{
    // Each test destroys its own window, and closing the last one must not quit the application
    // for the tests after it.
    QApplication::setQuitOnLastWindowClosed(false);
}

void ChartTheRestTest::init()
{
    QVERIFY(makeProgramFolderAndCard());
}

void ChartTheRestTest::cleanup()
{
    removeFolders();
}

void ChartTheRestTest::chartTheRestChartsACutShortLog()
{
    // The third line stops before its comma, so it has a field 0 but no field 1, hence the index 1
    // in the message expected below.
    const std::string log = "15/03/2021 10:00:00,12.50\r\n15/03/2021 10:10:00,12.40\r\n15/03/2021 10:2";
    writeBytes(card("LOG0003.CSV"), log);
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QString text;
    QStringList buttons;
    const auto answered = whenModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        for (QAbstractButton* button : box.buttons())
            buttons << button->text().remove('&');
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == "Chart the Rest")
                button->click();
        }
    });
    form.queueOutsideLogs({ card("LOG0003.CSV") });
    QTRY_VERIFY(*answered);
    QCOMPARE(text, QString("LOG0003.CSV, line 3: List index out of bounds (1)"));
    // Sorted so that the comparison does not depend on the order in which the box lists its
    // buttons.
    buttons.sort();
    QCOMPARE(buttons, (QStringList { "Chart the Rest", "OK" }));

    QTRY_COMPARE(form.statusLine(), card("LOG0003.CSV"));
    waitUntilSettled(form);
    QTRY_VERIFY_WITH_TIMEOUT(form.chartReadout().startsWith("2 readings · "), kChartWaitMs);
    QVERIFY(form.chartReadout().endsWith(" · 1 damaged line left out"));
    QCOMPARE(readBytes(card("LOG0003.CSV")), log);
    QVERIFY(form.mnuView->menuAction()->isEnabled());
}

void ChartTheRestTest::chartTheRestWithNothingLeftKeepsTheChart()
{
    writeBytes(card("good.csv"), "15/03/2021 10:00:00,12.50\r\n15/03/2021 10:10:00,12.40\r\n");
    // Two damaged lines: one cut short before its comma and one empty, which counts too.
    writeBytes(card("LOG0004.CSV"), "15/03/2021 10:2\r\n\r\n");
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.queueOutsideLogs({ card("good.csv") });
    QTRY_COMPARE(form.statusLine(), card("good.csv"));
    waitUntilSettled(form);
    QTRY_VERIFY_WITH_TIMEOUT(form.chartReadout().startsWith("2 readings · "), kChartWaitMs);
    // The readout and page file are kept now, to compare once the second log has failed.
    const QString readout = form.chartReadout();
    const QString pagePath = program_->filePath("js/Battery-Volts.htm");
    const std::string page = readBytes(pagePath);

    QString said;
    std::shared_ptr<bool> told;
    const auto answered = whenModal<QMessageBox>([&](QMessageBox& box) {
        // Armed before the click, since the click is what leads to the second box.
        told = whenModal<QMessageBox>([&](QMessageBox& error) {
            said = error.text();
            error.button(QMessageBox::Ok)->click();
        });
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == "Chart the Rest")
                button->click();
        }
    });
    form.queueOutsideLogs({ card("LOG0004.CSV") });
    QTRY_VERIFY(*answered);
    // Null until the first box's handler has run, so the pointer is tested before its value.
    QTRY_VERIFY(told && *told);
    QCOMPARE(said, QString("Nothing was left to chart once the 2 damaged lines were left out."));
    QTRY_COMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(form.statusLine(), card("good.csv"));
    QCOMPARE(form.chartReadout(), readout);
    QCOMPARE(readBytes(pagePath), page);
}

QTEST_MAIN(ChartTheRestTest)
#include "ChartTheRestTest.moc"
