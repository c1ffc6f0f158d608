#include "QtTestSupport.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QFontInfo>
#include <QMenuBar>
#include <QtTest>

using namespace tarnwick::testing;
using tarnwick::TForm1;

namespace {

QStringList menuTree(QMenuBar* bar)
{
    QStringList tree;
    for (QAction* top : bar->actions()) {
        tree << top->text().remove(QLatin1Char('&'));
        for (QAction* item : top->menu()->actions())
            tree << QStringLiteral("  ") + (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return tree;
}

} // namespace

// The window's layout, its menu tree and its sizes, and where its questions stand.
class WindowLayoutTest : public WindowFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutAndMenuTree();
    void minimumSizeHoldsForTheWholeWindow_data();
    void minimumSizeHoldsForTheWholeWindow();
    void questionPlacement_data();
    void questionPlacement();
};

void WindowLayoutTest::initTestCase()
{
    // Closing the main window must not end the test's own event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void WindowLayoutTest::init()
{
    QVERIFY(makeProgramFolder());
}

void WindowLayoutTest::cleanup()
{
    removeFolders();
}

void WindowLayoutTest::layoutAndMenuTree()
{
    TForm1 form(folder());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
    QCOMPARE(form.Panel1->size(), QSize(892, 530));
    QCOMPARE(form.WebBrowser1->size(), QSize(890, 528));
    QCOMPARE(form.WebBrowser1->geometry().topLeft(), QPoint(1, 1));
    QCOMPARE(form.StatusBar1->height(), 19);
    QCOMPARE(form.StatusBar1->width(), 892);
    QVERIFY(form.StatusBar1->isSizeGripEnabled());
    QCOMPARE(form.Panel1->frameWidth(), 1);
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(form.font().family(), QStringLiteral("Arial"));
    QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("Liberation Sans"));
    QVERIFY(form.minimumWidth() <= 892 && form.minimumHeight() <= form.height());
    QCOMPARE(form.statusLine(), QString());

    const QStringList expected {
        "File",
        "  Open CSV File...",
        "  -",
        "  Save CSV File As...",
        "  -",
        "  Save Image As...",
        "  -",
        "  Export Report...",
        "  Print...",
        "  Export Events and Days...",
        "  -",
        "  Import Card...",
        "  Open Archive Range...",
        "  -",
        "  Exit",
        "Edit",
        "  Move CSV file to Recycle Bin",
        "  -",
        "  Add CSV file to chart...",
        "View",
        "  CSV File As Text",
        "  Events",
        "  Compare with Log...",
        "  Remove Comparison",
        "  History",
        "Help",
        "  About...",
        "  -",
        "  Recover highchart template",
    };
    QCOMPARE(menuTree(form.MainMenu1), expected);
    QCOMPARE(form.mnuOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    for (QAction* top : form.MainMenu1->actions()) {
        for (QAction* item : top->menu()->actions()) {
            if (item != form.mnuOpen)
                QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->objectName()));
        }
    }
    QVERIFY(!form.mnuView->menuAction()->isEnabled());
    QVERIFY(form.mnuCSVFile->isEnabled());
    for (const char* name : { "N1", "N2", "N3", "N4", "N5", "mnuSaveAs", "OpenDialog1", "SaveDialog1",
             "SavePictureDialog1", "StatusBar1", "MainMenu1", "Panel1", "WebBrowser1" })
        QVERIFY2(form.findChild<QObject*>(name), name);
}

void WindowLayoutTest::minimumSizeHoldsForTheWholeWindow_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("minimum");
    const QSize designed(892, 570);
    QTest::addRow("thick frame") << QSize(8, 51) << QSize(892, 549);
    QTest::addRow("thin frame") << QSize(2, 24) << QSize(898, 576);
    QTest::addRow("title bar only") << QSize(0, 24) << QSize(900, 576);
    QTest::addRow("no frame: the designed size") << QSize(0, 0) << designed;
}

void WindowLayoutTest::minimumSizeHoldsForTheWholeWindow()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, minimum);
    QCOMPARE(TForm1::minimumClientSize(frame, QSize(892, 570)), minimum);
}

void WindowLayoutTest::questionPlacement_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("at");
    // Screen 1280 x 1024, box 300 x 120: centred it stands at (490, 452).
    QTest::addRow("both axes placed") << QRect(100, 50, 908, 608) << QPoint(100 + 454 - 150, 250);
    QTest::addRow("odd width drops the half") << QRect(0, 0, 901, 600) << QPoint(450 - 150, 200);
    QTest::addRow("exactly zero is placed") << QRect(0, -200, 300, 600) << QPoint(0, 0);
    QTest::addRow("far left stays centred across") << QRect(-900, 10, 900, 600) << QPoint(490, 210);
    QTest::addRow("far above stays centred down") << QRect(10, -300, 900, 600) << QPoint(10 + 450 - 150, 452);
}

void WindowLayoutTest::questionPlacement()
{
    QFETCH(QRect, window);
    QFETCH(QPoint, at);
    QCOMPARE(tarnwick::QtDesktop::questionPosition(window, QRect(0, 0, 1280, 1024), QSize(300, 120)), at);
}

QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
