#include "ImmutableFolder.h"
#include "ModalDriver.h"
#include "QtTestSupport.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "base/Resource.h"
#include "platform/BrowserView.h"
#include "platform/ErrorBox.h"

#include <QFileDialog>
#include <QMetaMethod>
#include <QWebEnginePage>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace tarnwick::testing;
using tarnwick::TForm1;

namespace {

enum class CloseBy { Exit, CloseButton, SessionEnd };

// What the desktop session manager does when the user logs out. The window's handler
// takes no arguments, so the manager object itself is never looked at.
void endDesktopSession()
{
    const QMetaMethod signal = QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest);
    const int local = signal.methodIndex() - QGuiApplication::staticMetaObject.methodOffset();
    alignas(std::max_align_t) char manager[64] = {};
    void* args[] = { nullptr, manager };
    QMetaObject::activate(qApp, &QGuiApplication::staticMetaObject, local, args);
}

} // namespace

// The window's start in its program folder, its close, and the end of its page process.
class WindowTest : public WindowFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpWritesTheLibrariesAndHidesJs();
    void startUpKeepsWhatARunLeftBehind();
    void startUpFailureShowsOneErrorBoxAndGoesOn();
    void startUpInAFolderThatCannotBeChangedTellsWhy();
    void closingRemovesOnlyThisProgramsJs_data();
    void closingRemovesOnlyThisProgramsJs();
    void pageProcessEndShowsTheErrorBoxAndTheWindowGoesOn();
};

void WindowTest::initTestCase()
{
    // Closing the main window must not end the test's own event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void WindowTest::init()
{
    QVERIFY(makeProgramFolder());
}

void WindowTest::cleanup()
{
    removeFolders();
}

void WindowTest::startUpWritesTheLibrariesAndHidesJs()
{
    TForm1 form(folder());
    QCOMPARE(entriesOf(path("js")), (QStringList { "highstock.js", "jquery.min.js" }));
    QCOMPARE(readBytes(path("js/highstock.js")), std::string(tarnwick::findResource("HIGHSTOCK")));
    QCOMPARE(readBytes(path("js/jquery.min.js")), std::string(tarnwick::findResource("JQUERY")));
    QCOMPARE(readBytes(path(".hidden")), std::string("js\n"));
    QCOMPARE(QDir::currentPath(), program_->path());
    // Nothing but the js folder and its hiding: no template, no chart page.
    QCOMPARE(entriesOf(program_->path()), (QStringList { ".hidden", "js" }));
}

void WindowTest::startUpKeepsWhatARunLeftBehind()
{
    // A killed run left the folder with a truncated library and without jquery.
    QVERIFY(QDir(program_->path()).mkdir("js"));
    const std::string truncated = std::string(tarnwick::findResource("HIGHSTOCK")).substr(0, 1000);
    writeBytes(path("js/highstock.js"), truncated);
    writeBytes(path(".hidden"), "js\n");
    TForm1 form(folder());
    QCOMPARE(readBytes(path("js/highstock.js")), truncated);
    QCOMPARE(readBytes(path("js/jquery.min.js")), std::string(tarnwick::findResource("JQUERY")));
    QCOMPARE(readBytes(path(".hidden")), std::string("js\n"));
}

void WindowTest::startUpFailureShowsOneErrorBoxAndGoesOn()
{
    // A folder where highstock.js should go: it cannot be created.
    QVERIFY(QDir(program_->path()).mkpath("js/highstock.js"));
    MessageBoxCatcher boxes;
    TForm1 form(folder());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(100);
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen[0].text,
        QStringLiteral("Cannot create file \"%1\". Is a directory.").arg(path("js/highstock.js")));
    QCOMPARE(boxes.seen[0].title, QStringLiteral("App_window_tests"));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen[0].buttons, 1);
    // jquery.min.js is not tried after highstock.js failed; the window works on.
    QVERIFY(!QFile::exists(path("js/jquery.min.js")));
    QVERIFY(form.isVisible());
}

void WindowTest::startUpInAFolderThatCannotBeChangedTellsWhy()
{
    const tarnwick::test::ImmutableFolder locked(folder());
    if (!locked.done())
        QSKIP("cannot make a folder immutable here (chattr +i needs CAP_LINUX_IMMUTABLE)");
    MessageBoxCatcher boxes;
    TForm1 form(folder());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(100);
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen[0].text,
        QStringLiteral("Cannot create folder \"%1\". Operation not permitted.").arg(path("js")));
}

void WindowTest::closingRemovesOnlyThisProgramsJs_data()
{
    QTest::addColumn<CloseBy>("way");
    QTest::addColumn<bool>("jsIsALink");
    QTest::addColumn<bool>("usersFileInJs");
    QTest::addRow("File > Exit") << CloseBy::Exit << false << false;
    QTest::addRow("close button") << CloseBy::CloseButton << false << false;
    QTest::addRow("desktop session ending") << CloseBy::SessionEnd << false << false;
    QTest::addRow("js is a link to a folder") << CloseBy::CloseButton << true << false;
    QTest::addRow("the user's own file in js") << CloseBy::Exit << false << true;
}

void WindowTest::closingRemovesOnlyThisProgramsJs()
{
    QFETCH(CloseBy, way);
    QFETCH(bool, jsIsALink);
    QFETCH(bool, usersFileInJs);
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkpath("js");
    writeBytes(elsewhere.filePath("js/keep.txt"), "keep");
    QDir(elsewhere.path()).mkpath("target");
    writeBytes(elsewhere.filePath("target/precious.txt"), "precious");
    if (jsIsALink)
        QVERIFY(QFile::link(elsewhere.filePath("target"), path("js")));
    writeBytes(path("keep.csv"), "keep");

    auto form = std::make_unique<TForm1>(folder());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // What a run leaves in js.
    for (const char* name : { "Battery-Volts.htm", "New.csv", "New.csv.tmp-Ab12Cd" })
        writeBytes(path("js/") + QLatin1String(name), "run");
    if (usersFileInJs) {
        // The override template is the user's: the program never writes it.
        writeBytes(path("js/highchart-template.htm"), "<html>my chart</html>");
        QDir(path("js")).mkpath("sub");
        QVERIFY(QFile::link(elsewhere.filePath("target"), path("js/sub/link")));
    }
    // A file dialog may have moved the current directory next to another js.
    QDir::setCurrent(elsewhere.path());

    switch (way) {
    case CloseBy::Exit:
        form->Close1->trigger();
        QVERIFY(!form->isVisible());
        break;
    case CloseBy::CloseButton:
        QVERIFY(form->close());
        break;
    case CloseBy::SessionEnd:
        endDesktopSession();
        break;
    }
    if (usersFileInJs) {
        // The program's files go; what it did not write stays, and so does js.
        QCOMPARE(entriesOf(path("js")), (QStringList { "highchart-template.htm", "sub" }));
        QCOMPARE(readBytes(path("js/highchart-template.htm")), std::string("<html>my chart</html>"));
        QVERIFY(QFileInfo(path("js/sub/link")).isSymLink());
    } else if (jsIsALink) {
        // The folder the link names keeps its own file, so the link stays too.
        QCOMPARE(entriesOf(elsewhere.filePath("target")), QStringList { "precious.txt" });
        QVERIFY(QFileInfo(path("js")).isSymLink());
    } else {
        QVERIFY(!QFileInfo::exists(path("js")));
    }
    QCOMPARE(readBytes(elsewhere.filePath("js/keep.txt")), std::string("keep"));
    QCOMPARE(readBytes(elsewhere.filePath("target/precious.txt")), std::string("precious"));
    QCOMPARE(readBytes(path("keep.csv")), std::string("keep"));
    QVERIFY(QFileInfo::exists(elsewhere.filePath("target")));

    // Closing again without a js folder is quiet.
    QVERIFY(form->close());
}

void WindowTest::pageProcessEndShowsTheErrorBoxAndTheWindowGoesOn()
{
    const QString log = path("LOG0001.CSV");
    writeBytes(log, "Date Time,Volts\r\n21/02/2020 14:05:30,12.64\r\n21/02/2020 14:05:40,12.61\r\n");
    // A page that never marks a chart: the browser is still "drawing" when its process ends.
    const QString stuck = path("js/highchart-template.htm");
    TForm1 form(folder());
    writeBytes(stuck, "<html><body><p>%%TITLE%%</p></body></html>\r\n");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto open = [&] {
        const auto handled = whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, log); });
        form.mnuOpen->trigger();
        return *handled;
    };
    QWebEnginePage* page = form.WebBrowser1->page();
    QVERIFY(open());
    QTRY_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0 && !page->isLoading(), 20000);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

    MessageBoxCatcher boxes;
    const qint64 ended = page->renderProcessPid();
    QCOMPARE(::kill(static_cast<pid_t>(ended), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), std::size_t(1), 20000);
    QCOMPARE(boxes.seen[0].text,
        QStringLiteral("The chart cannot be shown: the browser's page process ended (out of memory?)"));
    QCOMPARE(boxes.seen[0].title, tarnwick::applicationTitle());
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!form.WebBrowser1->isChartDrawn());

    // No chart is left to picture: said so at once, without the dialog.
    const auto dialogShown = whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); }, 500);
    form.mnuSaveImageAs->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), std::size_t(2), 5000);
    QCOMPARE(
        boxes.seen[1].text, QStringLiteral("There is no chart to save: the browser's page process ended."));
    QTest::qWait(600);
    QVERIFY(!*dialogShown);
    QVERIFY(!QFile::exists(path("Battery-Volts.jpg")));

    // A later Open draws its chart in a new page process, and then the cursor is back.
    QVERIFY(QFile::remove(stuck));
    QVERIFY(open());
    QVERIFY(form.WebBrowser1->waitForChart(30000));
    QVERIFY(page->renderProcessPid() != ended);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(form.statusLine(), log);
    QCOMPARE(boxes.seen.size(), std::size_t(2));

    // With a chart drawn again, a picture is saved.
    const auto saved
        = whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, path("chart.png")); });
    form.mnuSaveImageAs->trigger();
    QVERIFY(*saved);
    QVERIFY(readBytes(path("chart.png")).rfind("\x89PNG", 0) == 0);
    QCOMPARE(boxes.seen.size(), std::size_t(2));

    // The readout goes with the page whose numbers it showed.
    QTRY_VERIFY_WITH_TIMEOUT(!form.chartReadout().isEmpty(), 20000);
    QCOMPARE(::kill(static_cast<pid_t>(page->renderProcessPid()), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), std::size_t(3), 20000);
    QCOMPARE(form.chartReadout(), QString());
}

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
