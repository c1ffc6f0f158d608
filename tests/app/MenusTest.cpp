#include "ModalDriver.h"
#include "QtTestSupport.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "base/Resource.h"
#include "platform/BrowserView.h"
#include "platform/ErrorBox.h"

#include <QFileDialog>
#include <QtTest>

#include <vector>

using namespace tarnwick::testing;
using tarnwick::TForm1;
using tarnwick::TForm2;

// The menus' rules and commands: Ctrl+O, the status line under them, About, Recover, View as text.
class MenusTest : public WindowFixture {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuRulesRunWhenAMenuDropsDown();
    void ctrlOOpensTheOpenDialog();
    void statusLineSurvivesHoveringTheMenus();
    void aboutBoxPlacementAndLinks();
    void recoverWritesTheTemplateAndDisablesItself();
    void recoverFailureShowsTheErrorBox();
    void recoverIntoTheUsersFolderSaysWhere();
    void escapeDoesNotCloseTheAboutBox();
    // Last: it takes the desktop's folders away for the rest of the run.
    void viewAsTextWithoutAnEditorSaysSo();
};

void MenusTest::initTestCase()
{
    // Closing the main window must not end the test's own event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void MenusTest::init()
{
    QVERIFY(makeProgramFolder());
}

void MenusTest::cleanup()
{
    removeFolders();
}

void MenusTest::menuRulesRunWhenAMenuDropsDown()
{
    TForm1 form(folder());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    dropDown(form.File1);
    dropDown(form.Edit1);
    dropDown(form.mnuHelp);
    QVERIFY(!form.mnuSaveAs->isEnabled());
    QVERIFY(!form.mnuSaveImageAs->isEnabled());
    QCOMPARE(form.mnuSaveAs->text(), QStringLiteral("Save CSV File As..."));
    QVERIFY(!form.mnuMove->isEnabled());
    QVERIFY(!form.mnuAdd->isEnabled());
    QVERIFY(form.mnuRecover->isEnabled());
    QVERIFY(form.mnuOpen->isEnabled() && form.Close1->isEnabled() && form.mnuAbout->isEnabled());

    // A log exists, the status line holds "+" and the template was recovered: nothing
    // changes until the menus drop down again.
    writeBytes(path("LOG0001.CSV"), "01/02/2020 10:00:00,12.5\r\n");
    form.runState().CurrentLogFile = path("LOG0001.CSV").toStdString();
    form.setStatusLine(path("a.csv") + " + " + path("b.csv"));
    writeBytes(path("highchart-template.htm"), "x");
    QVERIFY(!form.mnuSaveAs->isEnabled());
    QVERIFY(!form.mnuMove->isEnabled());
    QVERIFY(form.mnuRecover->isEnabled());

    dropDown(form.File1);
    QVERIFY(form.mnuSaveAs->isEnabled());
    QCOMPARE(form.mnuSaveAs->text(), QStringLiteral("Save Chart CSV File As..."));
    QVERIFY(!form.mnuSaveImageAs->isEnabled()); // no document yet
    QVERIFY(!form.mnuMove->isEnabled());
    dropDown(form.Edit1);
    QVERIFY(form.mnuMove->isEnabled());
    QVERIFY(form.mnuAdd->isEnabled());
    dropDown(form.mnuHelp);
    QVERIFY(!form.mnuRecover->isEnabled());
    QVERIFY(!form.mnuView->menuAction()->isEnabled());

    // A folder of the log's name does not count as the log.
    QFile::remove(path("LOG0001.CSV"));
    QVERIFY(QDir(program_->path()).mkdir("LOG0001.CSV"));
    form.setStatusLine(path("LOG0001.CSV") + " (Moved to Recycle Bin)");
    dropDown(form.File1);
    dropDown(form.Edit1);
    QVERIFY(!form.mnuSaveAs->isEnabled());
    QCOMPARE(form.mnuSaveAs->text(), QStringLiteral("Save CSV File As..."));
    QVERIFY(!form.mnuMove->isEnabled());
    QVERIFY(!form.mnuAdd->isEnabled());
}

void MenusTest::ctrlOOpensTheOpenDialog()
{
    TForm1 form(folder());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Without a window manager nothing activates the window on its own.
    QApplication::setActiveWindow(&form);
    QCOMPARE(QApplication::activeWindow(), &form);
    QStringList filters;
    const auto handled = whenModal<QFileDialog>([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        dialog.reject();
    });
    form.runState().FirstReadingDate = "01/02/2020";
    form.runState().FirstReadingTime = "100000";
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(*handled);
    QCOMPARE(filters, (QStringList { "CVS files (*.csv) (*.csv)", "All files (*.*) (*)" }));
    // Cancelling still empties the first reading, and changes nothing else.
    QCOMPARE(form.runState().FirstReadingTime, std::string());
    QCOMPARE(form.runState().FirstReadingDate, std::string());
    QCOMPARE(form.statusLine(), QString());
}

void MenusTest::statusLineSurvivesHoveringTheMenus()
{
    TForm1 form(folder());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString text = path("LOG0001.CSV");
    form.setStatusLine(text);
    // Even an item that carried a status tip must not replace the line.
    form.mnuOpen->setStatusTip(QStringLiteral("tip"));
    form.File1->popup(form.mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(form.File1));
    for (QAction* action : { form.mnuOpen, form.mnuSaveAs, form.Close1 }) {
        form.File1->setActiveAction(action);
        QTest::mouseMove(form.File1, form.File1->actionGeometry(action).center());
        QTest::qWait(20);
        QCOMPARE(form.statusLine(), text);
        QCOMPARE(form.StatusBar1->currentMessage(), QString());
        QVERIFY(form.findChild<QLabel*>("StatusText")->isVisible());
    }
    form.File1->hide();
    QCOMPARE(form.statusLine(), text);
}

void MenusTest::aboutBoxPlacementAndLinks()
{
    TForm1 form(folder());
    TForm2 box(&form);
    form.setAboutBox(&box);
    std::vector<std::string> opened;
    box.setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(524, 329));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    struct Place {
        QLabel* label;
        QPoint at;
        int height;
        QString text;
    };
    const Place places[] = {
        { box.Label1, { 108, 20 }, 32, "Tarnwick" },
        { box.Label6, { 200, 64 }, 14, "v1.1  - 29 Feb 2020" },
        { box.Label2, { 32, 116 }, 14, {} },
        { box.Label3, { 92, 140 }, 14, QString::fromUtf8(tarnwick::kLoggerWebPage) },
        { box.Label4, { 52, 176 }, 14,
            "This plotter expects a csv file, each line with the format :  dd/mm/yyyy hh:mm:ss,volts" },
        { box.Label5, { 116, 232 }, 14, "Charts drawn with uPlot, used under the MIT licence" },
    };
    for (const Place& place : places) {
        QCOMPARE(place.label->pos(), place.at);
        QCOMPARE(place.label->height(), place.height);
        if (!place.text.isNull())
            QCOMPARE(place.label->text(), place.text);
        // Each label as wide as its text.
        QCOMPARE(place.label->width(), place.label->sizeHint().width());
    }
    QVERIFY(box.Label2->text().contains("designed to work exclusively with the battery voltage logger"));
    QVERIFY(box.Label2->text().endsWith(':'));
    QCOMPARE(box.Label1->font().pixelSize(), 27);
    QVERIFY(box.Label1->font().bold());
    QCOMPARE(box.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QVERIFY(box.Label6->font().bold());
    QCOMPARE(box.Label6->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    for (QLabel* link : { box.Label3, box.Label5 }) {
        QVERIFY(link->font().underline());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }
    QCOMPARE(box.Label4->font().pixelSize(), 11);
    QCOMPARE(box.Panel1->geometry(), QRect(32, 216, 461, 2));
    QCOMPARE(box.Button1->geometry(), QRect(224, 276, 75, 25));
    QCOMPARE(box.Button1->text(), QStringLiteral("OK"));

    for (const QPoint mainAt : { QPoint(40, 30), QPoint(250, 160) }) {
        form.move(mainAt);
        QTRY_COMPARE(form.frameGeometry().topLeft(), mainAt);
        QPoint boxAt;
        bool okFocused = false;
        const auto handled = whenModal<TForm2>([&](TForm2& shown) {
            boxAt = shown.frameGeometry().topLeft();
            okFocused = shown.focusWidget() == shown.Button1;
            QTest::mouseClick(shown.Label3, Qt::LeftButton);
            QTest::mouseClick(shown.Label5, Qt::LeftButton);
            // Esc is not the box's: only OK or the title bar's close button closes it.
            QTest::keyClick(&shown, Qt::Key_Escape);
            QVERIFY(shown.isVisible());
            QTest::keyClick(&shown, Qt::Key_Return);
        });
        form.mnuAbout->trigger();
        QVERIFY(*handled);
        QVERIFY(!box.isVisible());
        QCOMPARE(boxAt, form.frameGeometry().topLeft() + QPoint(30, 20));
        QVERIFY(okFocused);
    }
    const std::vector<std::string> expected { tarnwick::kLoggerWebPage, tarnwick::kChartLicenceUrl,
        tarnwick::kLoggerWebPage, tarnwick::kChartLicenceUrl };
    QCOMPARE(opened, expected);
}

void MenusTest::recoverWritesTheTemplateAndDisablesItself()
{
    TForm1 form(folder());
    form.show();
    dropDown(form.mnuHelp);
    QVERIFY(form.mnuRecover->isEnabled());
    form.mnuRecover->trigger();
    const std::string builtIn(tarnwick::findResource("HIGHTEMPLATE"));
    QCOMPARE(readBytes(path("highchart-template.htm")), builtIn);
    QVERIFY(builtIn.find("\r\n") != std::string::npos);
    QVERIFY(!QFile::exists(path("js/highchart-template.htm")));
    QVERIFY(form.mnuRecover->isEnabled()); // only the next drop-down decides
    dropDown(form.mnuHelp);
    QVERIFY(!form.mnuRecover->isEnabled());

    // Recovering over an existing file replaces it whole.
    writeBytes(path("highchart-template.htm"), std::string(builtIn.size() + 5000, 'x'));
    form.mnuRecoverClick();
    QCOMPARE(readBytes(path("highchart-template.htm")), builtIn);

    QFile::remove(path("highchart-template.htm"));
    dropDown(form.mnuHelp);
    QVERIFY(form.mnuRecover->isEnabled());
}

void MenusTest::recoverFailureShowsTheErrorBox()
{
    TForm1 form(folder());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(QDir(program_->path()).mkdir("highchart-template.htm"));
    MessageBoxCatcher boxes;
    form.mnuRecover->trigger();
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen[0].text,
        QStringLiteral("Cannot create file \"%1\". Is a directory.").arg(path("highchart-template.htm")));
    QCOMPARE(boxes.seen[0].title, tarnwick::applicationTitle());
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    // The program goes on: the window still answers its menus.
    dropDown(form.mnuHelp);
    QVERIFY(form.mnuRecover->isEnabled());
}

void MenusTest::recoverIntoTheUsersFolderSaysWhere()
{
    // Working in a private folder: the template goes where the user will find it, a
    // documents folder made when missing, and the status line names it.
    QTemporaryDir home;
    const std::string documents = home.path().toStdString() + "/Documents";
    TForm1 form(folder());
    form.setTemplateFolder(documents);
    form.show();
    dropDown(form.mnuHelp);
    QVERIFY(form.mnuRecover->isEnabled());
    form.mnuRecover->trigger();
    const std::string written = documents + "/highchart-template.htm";
    QCOMPARE(readBytes(QString::fromStdString(written)), std::string(tarnwick::findResource("HIGHTEMPLATE")));
    QCOMPARE(form.statusLine(), QString::fromStdString("Chart template written to \"" + written + "\""));
    QVERIFY(!QFile::exists(path("highchart-template.htm")));
    dropDown(form.mnuHelp);
    QVERIFY(!form.mnuRecover->isEnabled());
}

void MenusTest::escapeDoesNotCloseTheAboutBox()
{
    TForm2 box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(box.isVisible());
    QVERIFY(box.close()); // the title bar's close button
    QVERIFY(!box.isVisible());
}

void MenusTest::viewAsTextWithoutAnEditorSaysSo()
{
    // A desktop with no application for text/plain anywhere GIO looks.
    QTemporaryDir empty;
    for (const char* name : { "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS" })
        qputenv(name, empty.path().toLocal8Bit());
    TForm1 form(folder());
    form.runState().CurrentLogFile = folder() + "/LOG 0001.CSV";
    MessageBoxCatcher boxes;
    form.mnuCSVFile->trigger();
    QTRY_COMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen[0].text,
        QStringLiteral("There is no text editor set up to show \"%1\"").arg(path("LOG 0001.CSV")));
}

QTEST_MAIN(MenusTest)
#include "MenusTest.moc"
