#include "FastChartPages.h"
#include "TestFiles.h"
#include "ViewDriver.h"
#include "chart/CreateHighChart.h"
#include "chart/ProgramPaths.h"
#include "platform/BrowserView.h"

#include <QtTest>

#include <optional>

// The view redraws a chart of the page it shows in that page, without loading it anew.

namespace {

using namespace tarnwick::testing;
using tarnwick::test::writeFile;

} // namespace

class DrawInPlaceTest : public FastChartFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase() { QVERIFY(prepareView()); }
    void drawsTheNextChartOfThePageInPlace();
};

// Open after Open of the same page, and an Add, draw in the document shown; the chart is
// then the one a fresh load of the page draws. Another page is loaded anew.
void DrawInPlaceTest::drawsTheNextChartOfThePageInPlace()
{
    const auto charted = [&](const std::string& log) {
        writeFile(program_.filePath("LOG0.CSV").toStdString(), log);
        return tarnwick::CreateHighChart(folder_, program_.filePath("LOG0.CSV").toStdString(), {});
    };
    // Whether the document that drew the last chart is the one shown now.
    const auto kept = [&] { return evaluate(*view_, "window.keptDocument === true").toBool(); };

    const tarnwick::BuiltChart first = charted(logText(minutes(10, 0, 90, 0, 12.0)));
    QVERIFY(show(first.fast));
    QVERIFY(evaluate(*view_, "window.keptDocument = true").toBool());
    const qint64 pageProcess = view_->page()->renderProcessPid();
    evaluate(
        *view_, kChart + ".setEventMarks([0, Date.UTC(2020,1,21,10,10,0), Date.UTC(2020,1,21,10,20,0)])");
    QCOMPARE(evaluate(*view_, kChart + ".eventMarks().length").toInt(), 1);

    // Another log of the same day: the same page text.
    const tarnwick::BuiltChart second = charted(logText(minutes(11, 0, 50, 30, 12.5)));
    QCOMPARE(second.fast->page, first.fast->page);
    const std::optional<Shown> opened = show(second.fast);
    QVERIFY(opened);
    QVERIFY(kept());
    QCOMPARE(view_->page()->renderProcessPid(), pageProcess);
    QCOMPARE(opened->count, 50);
    QCOMPARE(
        evaluate(*view_, "JSON.stringify(" + kChart + ".eventMarks())").toString(), QStringLiteral("[]"));

    // An Add whose readings go before, between and after those shown.
    QStringList added = minutes(10, 50, 20, 30, 11.0);
    added << minutes(11, 20, 10, 0, 13.0) << minutes(11, 40, 30, 45, 11.5);
    const tarnwick::BuiltChart grown = tarnwick::ExtendHighChart(
        folder_, second.layout, second.fast.get(), logText(added).substr(17), second.first);
    QCOMPARE(grown.fast->grewFrom, second.fast->id);
    const std::optional<Shown> appended = show(grown.fast);
    QVERIFY(appended);
    QVERIFY(kept());
    QCOMPARE(appended->count, 110);
    const QString extremes = extremesOf(*view_);

    // A reload from within loads the page anew, its chart the same.
    evaluate(*view_, "location.reload()");
    QTRY_VERIFY_WITH_TIMEOUT(!kept(), 10000);
    QVERIFY(view_->waitForChart(30000));
    QCOMPARE(evaluate(*view_, kReadings).toString(), appended->readings);
    QCOMPARE(evaluate(*view_, "document.documentElement.dataset.readout").toString(), appended->readout);
    QCOMPARE(
        evaluate(*view_, "JSON.stringify(" + kChart + ".readout())").toString(), appended->readoutNumbers);
    QCOMPARE(extremesOf(*view_), extremes);
    // So does the page as written.
    navigate(nullptr);
    QVERIFY(view_->waitForChart(30000));
    QCOMPARE(evaluate(*view_, kReadings).toString(), appended->readings);
    QCOMPARE(evaluate(*view_, "document.documentElement.dataset.readout").toString(), appended->readout);

    // From a literal page the view navigates.
    QVERIFY(show(grown.fast));
    QVERIFY(!kept());
    QVERIFY(evaluate(*view_, "window.keptDocument = true").toBool());
    const QString title = QStringLiteral("document.querySelector('.tw-title').textContent");
    QCOMPARE(evaluate(*view_, title).toString(), QStringLiteral("Battery voltage - 21/02/2020"));

    // Another day's page differs in its title's date alone: drawn in place, with that date.
    QStringList otherDay;
    for (const QString& line : minutes(10, 0, 30, 0, 12.0))
        otherDay << QString(line).replace(QLatin1String("21/02"), QLatin1String("22/02"));
    const tarnwick::BuiltChart other = charted(logText(otherDay));
    QVERIFY(other.fast->page != grown.fast->page);
    QCOMPARE(other.fast->date, std::string("22/02/2020"));
    const std::optional<Shown> otherShown = show(other.fast);
    QVERIFY(otherShown);
    QVERIFY(kept());
    QCOMPARE(otherShown->count, 30);
    QCOMPARE(evaluate(*view_, title).toString(), QStringLiteral("Battery voltage - 22/02/2020"));
    // As the page loaded anew draws it.
    evaluate(*view_, "location.reload()");
    QTRY_VERIFY_WITH_TIMEOUT(!kept(), 10000);
    QVERIFY(view_->waitForChart(30000));
    QCOMPARE(evaluate(*view_, kReadings).toString(), otherShown->readings);
    QCOMPARE(evaluate(*view_, "document.documentElement.dataset.readout").toString(), otherShown->readout);
    QCOMPARE(evaluate(*view_, title).toString(), QStringLiteral("Battery voltage - 22/02/2020"));

    // A page that differs in more than its date is loaded anew.
    QVERIFY(evaluate(*view_, "window.keptDocument = true").toBool());
    tarnwick::FastChart retitled = *other.fast;
    retitled.page = replaceText(retitled.page, "Battery voltage", "Battery volts");
    const std::optional<Shown> retitledShown = show(tarnwick::makeFastChart(std::move(retitled)));
    QVERIFY(retitledShown);
    QVERIFY(!kept());
    QCOMPARE(evaluate(*view_, title).toString(), QStringLiteral("Battery volts - 22/02/2020"));
}

QTEST_MAIN(DrawInPlaceTest)
#include "DrawInPlaceTest.moc"
