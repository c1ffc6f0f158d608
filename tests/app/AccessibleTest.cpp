// The window stays on the accessibility bus, and answers there, while many logs load.
#include "QtTestSupport.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tarnwick::testing;
using tarnwick::TForm1;

namespace {

// The accessibility bus of this session: the bus launcher's answer.
QString accessibilityBus()
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
        { "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
            "org.a11y.Bus.GetAddress" });
    gdbus.waitForFinished(10000);
    const auto match = QRegularExpression(QStringLiteral("'([^']+)'"))
                           .match(QString::fromUtf8(gdbus.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList atspiCall(
    const QString& bus, const QString& dest, const QString& method, const QStringList& args = {})
{
    return QStringList { "call", "--address", bus, "--dest", dest, "--object-path",
        "/org/a11y/atspi/accessible/root", "--method", method }
    + args;
}

} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT
public:
    // Programs join the bus as they start only while its registry runs; asking it starts it.
    static void initMain()
    {
        tarnwick::BrowserView::prepareApplication();
        std::string command
            = "gdbus call --address \"$(gdbus call --session --dest org.a11y.Bus --object-path "
              "/org/a11y/bus --method org.a11y.Bus.GetAddress | sed \"s/^('\\(.*\\)',)$/\\1/\")\" "
              "--dest org.a11y.atspi.Registry --object-path /org/a11y/atspi/accessible/root --method "
              "org.a11y.atspi.Accessible.GetChildren >/dev/null";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "the accessibility registry did not answer\n");
    }

private slots:
    void answersOnTheBusWhileThirtyLogsLoad();
};

void AccessibleTest::answersOnTheBusWhileThirtyLogsLoad()
{
    QTemporaryDir program, card;
    QStringList logs;
    for (int day = 1; day <= 30; ++day) {
        std::string text = "Date Time,Volts\r\n";
        for (int s = 0; s < 86400; ++s) {
            char line[40];
            std::snprintf(line, sizeof line, "%02d/04/2021 %02d:%02d:%02d,12.%02d\r\n", day, s / 3600,
                s / 60 % 60, s % 60, s % 100);
            text += line;
        }
        logs << card.filePath(QStringLiteral("LOG%1.CSV").arg(day, 4, 10, QLatin1Char('0')));
        writeBytes(logs.back(), text);
    }

    TForm1 form(program.path().toStdString());
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString bus = accessibilityBus();
    QVERIFY2(!bus.isEmpty(), "no accessibility bus");

    // The program is on the bus from the moment its window shows.
    QProcess registry;
    registry.start(QStringLiteral("gdbus"),
        atspiCall(bus, QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("org.a11y.atspi.Accessible.GetChildren")));
    QVERIFY(registry.waitForFinished(10000));
    const QString children = QString::fromUtf8(registry.readAllStandardOutput());
    const auto name = QRegularExpression(QStringLiteral("\\('(:[0-9.]+)'")).match(children);
    QVERIFY2(name.hasMatch(), qPrintable(children));

    // Asked as a screen reader would, from outside, once the load shows how far it is.
    auto* status = form.findChild<QLabel*>("StatusText");
    QProcess reader;
    bool asked = false;
    bool answeredWhileLoading = false;
    connect(&reader, &QProcess::finished, &form, [&] { answeredWhileLoading = !form.mnuOpen->isEnabled(); });
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, &form, [&] {
        if (asked || !status->text().startsWith("Reading "))
            return;
        asked = true;
        reader.start(QStringLiteral("gdbus"),
            atspiCall(bus, name.captured(1), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                { "org.a11y.atspi.Accessible", "ChildCount" }));
    });
    probe.start();
    form.queueOutsideLogs(logs);
    QTRY_COMPARE_WITH_TIMEOUT(
        form.statusLine(), program.filePath("js/New.csv") + " + " + logs.back(), 120000);
    QVERIFY(asked);
    QTRY_COMPARE(reader.state(), QProcess::NotRunning);

    const QString answer = QString::fromUtf8(reader.readAllStandardOutput());
    QCOMPARE(reader.exitCode(), 0);
    QVERIFY2(answer.contains(QRegularExpression(QStringLiteral("<\\d+>"))), qPrintable(answer));
    QVERIFY2(answeredWhileLoading, "the window answered only after the load");
    form.WebBrowser1->waitForChart(30000);
}

QTEST_MAIN(AccessibleTest)
#include "AccessibleTest.moc"
