#include "app/OutsideLogs.h"

#include "LaterStart.h"
#include "QtTestSupport.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"
#include "platform/PathText.h"
#include "platform/SingleInstance.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick::testing;
using tarnwick::SingleInstance;
using tarnwick::TForm1;

namespace {

/// Records the label's text each time a call queued to `window` (a load's report, for one)
/// is about to run there: so each text a report set is seen, however soon the next replaced it.
class StatusTexts : public QObject {
public:
    StatusTexts(QWidget* window, QLabel* label)
        : label_(label)
    {
        window->installEventFilter(this);
    }

    QStringList given;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            given << label_->text();
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* label_;
};

enum class DropOnto { Window, BrowserView };

} // namespace

Q_DECLARE_METATYPE(DropOnto)

// Logs that come from outside the menus: the command line, a later start, drops; and a
// load of many of them, while the window answers and when it is stopped.
class OutsideLogsTest : public WindowFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void drops_data();
    void drops();
    void aNameThatIsNotUtf8KeepsItsBytes();
    void aLaterStartHandsOverAndRaisesTheWindow();
    void manyLogsLoadWhileTheWindowAnswers();
    void aLoadStopsAndLeavesEverythingAsItWas_data();
    void aLoadStopsAndLeavesEverythingAsItWas();
};

void OutsideLogsTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void OutsideLogsTest::init()
{
    QVERIFY(makeProgramFolderAndCard());
}

void OutsideLogsTest::cleanup()
{
    removeFolders();
}

void OutsideLogsTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // relative ones against the card
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("mergedOf");
    QTest::addColumn<QString>("error");

    QTest::addRow("none") << QStringList { "tarnwick" } << ""
                          << "" << QStringList {} << "";
    QTest::addRow("one, named relative to the working folder")
        << QStringList { "tarnwick", "./a.csv" } << "CARD/a.csv"
        << "CARD/a.csv" << QStringList {} << "";
    QTest::addRow("the first opened, each further one added")
        << QStringList { "tarnwick", "a.csv", "sub/../b.csv", "CARD/c.csv" } << "New + CARD/c.csv"
        << "New" << QStringList { "a.csv", "b.csv", "c.csv" } << "";
    QTest::addRow("a missing first log stops the list")
        << QStringList { "tarnwick", "missing.csv", "b.csv" } << ""
        << "CARD/missing.csv" << QStringList {}
        << "Cannot open file \"CARD/missing.csv\". No such file or directory.";
    // The Add that fails changes nothing: the merged log is not written without its chart.
    QTest::addRow("a log that fails to chart stops the rest")
        << QStringList { "tarnwick", "a.csv", "bad.csv", "c.csv" } << "CARD/a.csv"
        << "CARD/a.csv" << QStringList {} << "bad.csv, line 2: List index out of bounds (0)";
}

void OutsideLogsTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, status);
    QFETCH(QString, current);
    QFETCH(QStringList, mergedOf);
    QFETCH(QString, error);
    for (QString& argument : arguments)
        argument = expand(argument);
    QVERIFY(QDir(card_->path()).mkdir("sub"));

    MessageBoxCatcher boxes;
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // As main hands them over; the window has moved the current directory away already.
    QCOMPARE(QDir::currentPath(), program_->path());
    form.queueOutsideLogs(tarnwick::logsOnCommandLine(arguments, card_->path()));
    // Charted once the event loop runs, not inside the start-up.
    QCOMPARE(form.runState().CurrentLogFile, std::string());

    if (error.isEmpty() && arguments.size() == 1)
        QTest::qWait(100);
    else if (error.isEmpty())
        QTRY_COMPARE(form.statusLine(), expand(status));
    else
        QTRY_COMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(form.statusLine(), expand(status));
    QCOMPARE(QString::fromStdString(form.runState().CurrentLogFile), expand(current));
    QCOMPARE(readBytes(merged()), mergedOf.isEmpty() ? std::string("<missing>") : bytesOf(mergedOf));
    QCOMPARE(boxes.seen.size(), std::size_t(error.isEmpty() ? 0 : 1));
    if (!error.isEmpty())
        QCOMPARE(boxes.seen[0].text, expand(error));
    // Open's rules for the View menu; the date of the opened log, whatever was added.
    QCOMPARE(form.mnuView->menuAction()->isEnabled(), !status.isEmpty());
    if (!status.isEmpty())
        QCOMPARE(form.runState().FirstReadingDate, std::string("15/03/2021"));
    waitUntilSettled(form);
}

void OutsideLogsTest::drops_data()
{
    QTest::addColumn<bool>("charted"); // a.csv on the chart before the drop
    // A name stands for that log on the card, "text" for a drag of text.
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<DropOnto>("onto");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("status");

    QTest::addRow("empty window: the first opened, the rest added")
        << false << QStringList { "a.csv", "b.csv" } << false << DropOnto::Window << true
        << "CARD/a.csv + CARD/b.csv";
    QTest::addRow("empty window, Ctrl held")
        << false << QStringList { "b.csv" } << true << DropOnto::Window << true << "CARD/b.csv";
    QTest::addRow("onto a chart: added") << true << QStringList { "b.csv", "c.csv" } << false
                                         << DropOnto::Window << true << "New + CARD/c.csv";
    QTest::addRow("onto a chart, Ctrl held: opened afresh")
        << true << QStringList { "b.csv", "c.csv" } << true << DropOnto::Window << true
        << "CARD/b.csv + CARD/c.csv";
    QTest::addRow("onto the chart's browser view, not shown as a page")
        << true << QStringList { "b.csv" } << false << DropOnto::BrowserView << true
        << "CARD/a.csv + CARD/b.csv";
    QTest::addRow("web addresses and other hosts' files left out")
        << false
        << QStringList { "https://example.org/b.csv", "a.csv", "file://card-reader/c.csv",
               "file://localhostCARD/c.csv" }
        << false << DropOnto::Window << true << "CARD/a.csv + CARD/c.csv";
    QTest::addRow("nothing local: refused") << true << QStringList { "https://example.org/b.csv" } << false
                                            << DropOnto::Window << false << "CARD/a.csv";
    QTest::addRow("text: refused") << false << QStringList { "text" } << false << DropOnto::BrowserView
                                   << false << "";
}

void OutsideLogsTest::drops()
{
    QFETCH(bool, charted);
    QFETCH(QStringList, urls);
    QFETCH(bool, ctrl);
    QFETCH(DropOnto, onto);
    QFETCH(bool, accepted);
    QFETCH(QString, status);

    MessageBoxCatcher boxes;
    TForm1 form(program_->path().toStdString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (charted) {
        form.queueOutsideLogs({ card("a.csv") });
        QTRY_COMPARE(form.statusLine(), card("a.csv"));
        QVERIFY(form.WebBrowser1->waitForChart(kChartWaitMs));
    }

    QMimeData data;
    if (urls == QStringList { "text" })
        data.setText(card("b.csv"));
    else {
        QList<QUrl> dropped;
        for (const QString& url : urls)
            dropped << (url.contains("://") ? QUrl(expand(url)) : QUrl::fromLocalFile(card(url)));
        data.setUrls(dropped);
    }
    QWidget* target = &form;
    if (onto == DropOnto::BrowserView) {
        // The view's inner widget, which takes drops for the page itself.
        const auto parts = form.WebBrowser1->findChildren<QWidget*>();
        QVERIFY(!parts.isEmpty());
        target = parts.first();
        QVERIFY(target->acceptDrops());
    }
    const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted)
        QCOMPARE(drop.dropAction(), Qt::CopyAction);

    if (accepted)
        QTRY_COMPARE(form.statusLine(), expand(status));
    else
        QTest::qWait(100);
    QCOMPARE(form.statusLine(), expand(status));
    QCOMPARE(boxes.seen.size(), std::size_t(0));
    QCOMPARE(form.WebBrowser1->hasDocument(), !status.isEmpty());
    waitUntilSettled(form);
}

void OutsideLogsTest::aNameThatIsNotUtf8KeepsItsBytes()
{
    const std::string latin1 = "M\xe4rz.csv";
    const QStringList named = tarnwick::logsOnCommandLine(
        { "tarnwick", tarnwick::toQtPath(latin1) }, tarnwick::toQtPath("/card/\xfc"));
    QCOMPARE(named.size(), 1);
    QCOMPARE(tarnwick::fromQtPath(named[0]), "/card/\xfc/" + latin1);

    QMimeData data;
    data.setUrls(
        { QUrl::fromEncoded("file:///card/M%E4rz.csv"), QUrl::fromEncoded("file://localhost/card/M%E4rz.csv"),
            QUrl::fromLocalFile(QStringLiteral("/card/März.csv")) });
    const QStringList dropped = tarnwick::droppedLogs(data);
    QCOMPARE(dropped.size(), 3);
    QCOMPARE(tarnwick::fromQtPath(dropped[0]), "/card/" + latin1);
    QCOMPARE(tarnwick::fromQtPath(dropped[1]), "/card/" + latin1);
    QCOMPARE(tarnwick::fromQtPath(dropped[2]), std::string("/card/M\xc3\xa4rz.csv"));
}

void OutsideLogsTest::aLaterStartHandsOverAndRaisesTheWindow()
{
    const std::string folder = program_->path().toStdString();
    SingleInstance first(folder);
    QCOMPARE(first.start({}), SingleInstance::Start::First);
    TForm1 form(folder);
    QObject::connect(&first, &SingleInstance::logsHandedOver, &form, &TForm1::logsHandedOver);
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMinimized();

    // Only asking for the window: it comes up, nothing is charted.
    QCOMPARE(startLater(folder, {}), SingleInstance::Start::HandedOver);
    QTRY_VERIFY(!(form.windowState() & Qt::WindowMinimized));
    QCOMPARE(form.statusLine(), QString());

    // Logs that arrive while a message box is up wait until it is answered.
    QMessageBox box(QMessageBox::Information, "Busy", "Busy", QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(startLater(folder, { card("a.csv"), card("b.csv") }), SingleInstance::Start::HandedOver);
    QTest::qWait(500);
    QCOMPARE(form.statusLine(), QString());
    box.close();
    QTRY_COMPARE(form.statusLine(), card("a.csv") + " + " + card("b.csv"));
    QCOMPARE(readBytes(merged()), bytesOf({ "a.csv", "b.csv" }));
    waitUntilSettled(form);
}

void OutsideLogsTest::manyLogsLoadWhileTheWindowAnswers()
{
    const QStringList logs = dailyLogs(2);
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* status = form.findChild<QLabel*>("StatusText");

    // Every text the status line is given, however briefly: on a busy machine several reports
    // can come between two looks from a timer.
    StatusTexts texts(&form, status);
    // Looks at the window from its own event loop while the logs load.
    int paintsDuringLoad = 0;
    bool menusHeld = true;
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, &form, [&] {
        const QString text = status->text();
        if (!text.endsWith("...") && !text.endsWith("%"))
            return;
        menusHeld = menusHeld && !form.mnuOpen->isEnabled() && !form.mnuAdd->isEnabled();
        form.repaint();
        ++paintsDuringLoad;
    });
    probe.start();
    form.queueOutsideLogs(logs);
    // The window's own requests wait for the load; another batch waits its turn.
    form.queueOutsideLogs({ card("c.csv") }, true);
    QTRY_COMPARE_WITH_TIMEOUT(form.statusLine(), merged() + " + " + card("c.csv"), kChartWaitMs);

    QStringList progress;
    for (const QString& text : texts.given) {
        if ((text.endsWith("...") || text.endsWith("%")) && (progress.isEmpty() || progress.back() != text))
            progress << text;
    }
    QVERIFY2(!progress.isEmpty(), "no progress was shown while the logs loaded");
    QVERIFY2(progress.front().startsWith("Reading "), qPrintable(progress.join(" | ")));
    QVERIFY(menusHeld);
    QVERIFY(paintsDuringLoad > 0);
    QVERIFY(form.mnuOpen->isEnabled());
    std::string all;
    for (const QString& log : logs)
        all += readBytes(log);
    QCOMPARE(readBytes(merged()), all + readBytes(card("c.csv")));
    waitUntilSettled(form);
}

void OutsideLogsTest::aLoadStopsAndLeavesEverythingAsItWas_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::addRow("Esc") << false;
    QTest::addRow("closing the window") << true;
}

void OutsideLogsTest::aLoadStopsAndLeavesEverythingAsItWas()
{
    QFETCH(bool, byClosing);
    // Big enough that the load is still going when the window first shows how far it is.
    const QStringList logs = dailyLogs(1);
    MessageBoxCatcher boxes;
    TForm1 form(program_->path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.queueOutsideLogs({ card("a.csv"), card("b.csv") });
    QTRY_COMPARE(form.statusLine(), card("a.csv") + " + " + card("b.csv"));
    waitUntilSettled(form);
    const std::string pageBefore = readBytes(program_->filePath("js/Battery-Volts.htm"));
    const std::string mergedBefore = readBytes(merged());
    const QStringList jsBefore = QDir(program_->filePath("js")).entryList(QDir::Files | QDir::Hidden);

    auto* status = form.findChild<QLabel*>("StatusText");
    bool stopped = false;
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, &form, [&] {
        // Any progress text: on a small machine the reading may be over before one shows.
        const QString text = status->text();
        if (stopped || !(text.startsWith("Reading ") || text.startsWith("Converting ")))
            return;
        stopped = true;
        if (byClosing)
            form.close();
        else
            QTest::keyClick(&form, Qt::Key_Escape);
    });
    probe.start();
    form.queueOutsideLogs(logs, true);
    QTRY_VERIFY_WITH_TIMEOUT(stopped, kChartWaitMs);
    QTRY_VERIFY(form.mnuOpen->isEnabled());

    QCOMPARE(boxes.seen.size(), std::size_t(0));
    if (byClosing) {
        QTRY_VERIFY(!form.isVisible());
        // Closed as any close does: what the run put into js is gone, nothing half-written stays.
        QCOMPARE(QDir(program_->filePath("js")).entryList(QDir::Files | QDir::Hidden), QStringList {});
        return;
    }
    // The status line says where the load stopped; the menus still judge by the one before.
    QCOMPARE(form.statusLine(), card("a.csv") + " + " + card("b.csv"));
    QVERIFY2(
        QRegularExpression("^Load stopped (at log [0-9]+ of 30, LOG00[0-9][0-9]\\.CSV|while converting the "
                           "readings of 30 logs): nothing was changed$")
            .match(status->text())
            .hasMatch(),
        qPrintable(status->text()));
    QCOMPARE(QString::fromStdString(form.runState().CurrentLogFile), merged());
    QCOMPARE(readBytes(program_->filePath("js/Battery-Volts.htm")), pageBefore);
    QCOMPARE(readBytes(merged()), mergedBefore);
    QCOMPARE(QDir(program_->filePath("js")).entryList(QDir::Files | QDir::Hidden), jsBefore);
}

QTEST_MAIN(OutsideLogsTest)
#include "OutsideLogsTest.moc"
