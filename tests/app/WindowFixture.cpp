#include "WindowFixture.h"

#include "QtTestSupport.h"
#include "app/EventsPanel.h"
#include "app/Unit1.h"
#include "platform/BrowserView.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <cstdio>

namespace tarnwick::testing {

std::unique_ptr<TForm1> chartedWindow(
    const QTemporaryDir& programFolder, const std::string& log, bool centred)
{
    auto form = std::make_unique<TForm1>(programFolder.path().toStdString());
    if (centred)
        form->showCentred();
    else
        form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    const QString path = programFolder.filePath(QStringLiteral("LOG0001.CSV"));
    writeBytes(path, log);
    QSignalSpy analysed(form->eventsPanel(), &EventsPanel::analysed);
    form->queueOutsideLogs({ path });
    if (!analysed.wait(kChartWaitMs))
        return nullptr;
    return form;
}

void chooseEventRow(EventsPanel& panel, BrowserView& view, int row, std::pair<double, double>& asked)
{
    QSignalSpy chosen(&panel, &EventsPanel::spanChosen);
    QSignalSpy shown(&view, &BrowserView::spanShown);
    panel.eventsView()->selectRow(row);
    QTRY_COMPARE(chosen.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kChartWaitMs);
    asked = { chosen[0][0].toDouble(), chosen[0][1].toDouble() };
    QCOMPARE(view.shownSpan().first, asked.first);
}

bool WindowFixture::makeProgramFolder()
{
    program_ = std::make_unique<QTemporaryDir>();
    return program_->isValid();
}

bool WindowFixture::makeProgramFolderAndCard()
{
    if (!makeProgramFolder())
        return false;
    card_ = std::make_unique<QTemporaryDir>();
    if (!card_->isValid())
        return false;
    writeBytes(card("a.csv"), "15/03/2021 10:00:00,12.50\r\n15/03/2021 10:10:00,12.40\r\n");
    writeBytes(card("b.csv"), "Date Time,Volts\r\n16/03/2021 10:00:00,12.30\r\n");
    writeBytes(card("c.csv"), "17/03/2021 10:00:00,12.20\r\n");
    writeBytes(card("bad.csv"), "18/03/2021 10:00:00,12.10\r\n\r\n");
    return true;
}

void WindowFixture::removeFolders()
{
    QDir::setCurrent(QDir::tempPath());
    card_.reset();
    program_.reset();
}

QString WindowFixture::expand(QString text) const
{
    return text.replace("New", merged()).replace("CARD", card_->path());
}

std::string WindowFixture::bytesOf(const QStringList& names) const
{
    std::string bytes;
    for (const QString& name : names)
        bytes += readBytes(card(name));
    return bytes;
}

void WindowFixture::waitUntilSettled(TForm1& form) const
{
    if (form.WebBrowser1->hasDocument())
        QVERIFY(form.WebBrowser1->waitForChart(kChartWaitMs));
    QTRY_COMPARE(QApplication::overrideCursor(), nullptr);
}

QStringList WindowFixture::dailyLogs(int step) const
{
    QStringList logs;
    for (int day = 1; day <= 30; ++day) {
        std::string text = "Date Time,Volts\r\n";
        for (int s = 0; s < 86400; s += step) {
            char line[40];
            std::snprintf(line, sizeof line, "%02d/04/2021 %02d:%02d:%02d,12.%02d\r\n", day, s / 3600,
                s / 60 % 60, s % 60, s % 100);
            text += line;
        }
        logs << card(QStringLiteral("LOG%1.CSV").arg(day, 4, 10, QLatin1Char('0')));
        writeBytes(logs.back(), text);
    }
    return logs;
}

} // namespace tarnwick::testing
