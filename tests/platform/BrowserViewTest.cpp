#include "platform/BrowserView.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

namespace {

void writeText(const QString& path, const std::string& text)
{
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

bool isBlue(const std::uint8_t* pixel)
{
    return pixel[0] < 40 && pixel[1] < 40 && pixel[2] > 215;
}

} // namespace

class BrowserViewTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { tarnwick::BrowserView::prepareApplication(); }

private slots:
    void holdsNoDocumentUntilFirstNavigation();
    void drawsALocalPageThatLoadsItsOwnScripts();
    void loadsNothingFromTheNetwork();
};

void BrowserViewTest::holdsNoDocumentUntilFirstNavigation()
{
    tarnwick::BrowserView view;
    view.resize(320, 200);
    view.show();
    QVERIFY(!view.hasDocument());
    const tarnwick::Bitmap picture = view.drawDocument();
    QCOMPARE(picture.width, 320);
    QCOMPARE(picture.height, 200);
    QVERIFY(std::all_of(picture.rgb.begin(), picture.rgb.end(), [](std::uint8_t v) { return v == 0xFF; }));
}

void BrowserViewTest::drawsALocalPageThatLoadsItsOwnScripts()
{
    QTemporaryDir folder;
    // The page marks itself drawn only once its script, read from its own folder, ran.
    writeText(folder.filePath("paint.js"),
        "document.body.style.background = '#0000FF';\n"
        "document.documentElement.dataset.chart = 'drawn';\n");
    writeText(folder.filePath("page.htm"),
        "<html><head><style>body { margin: 0 }</style></head><body>"
        "<script src=\"paint.js\"></script></body></html>");

    tarnwick::BrowserView view;
    view.resize(400, 300);
    view.show();
    QSignalSpy drawn(&view, &tarnwick::BrowserView::chartDrawn);
    view.navigate(folder.filePath("page.htm").toStdString());
    QVERIFY(view.hasDocument());
    QVERIFY(drawn.wait(20000));
    QVERIFY(view.isChartDrawn());

    tarnwick::Bitmap picture = view.drawDocument();
    QCOMPARE(picture.width, view.width());
    QCOMPARE(picture.height, view.height());
    QVERIFY(isBlue(picture.row(150) + 200 * 3));

    // After a resize the picture has the new size, and the page fills it.
    view.resize(500, 240);
    picture = view.drawDocument();
    QCOMPARE(picture.width, 500);
    QCOMPARE(picture.height, 240);
    QVERIFY(isBlue(picture.row(230) + 490 * 3));
}

void BrowserViewTest::loadsNothingFromTheNetwork()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    QTemporaryDir folder;
    writeText(folder.filePath("page.htm"),
        ("<html><head><script src=\"" + remote
            + "lib.js\"></script>"
              "<link rel=\"stylesheet\" href=\""
            + remote + "style.css\"></head><body><img src=\"" + remote
            + "pic.png\"><script>"
              "fetch('"
            + remote
            + "data').catch(function () {}).then(function () {"
              "  document.documentElement.dataset.chart = 'drawn'; });"
              "</script></body></html>")
            .toStdString());

    tarnwick::BrowserView view;
    view.resize(200, 100);
    view.show();
    view.navigate(folder.filePath("page.htm").toStdString());
    QVERIFY(view.waitForChart(20000));
    QTest::qWait(200);
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(!server.waitForNewConnection(100));
}

QTEST_MAIN(BrowserViewTest)
#include "BrowserViewTest.moc"
