/*
 * Makes up logs as text, charts them in a temporary program folder and reads back from the page
 * what its chart drew. prepareView comes first, since it sets the folder and the view the other
 * fixture methods use. chartOf then writes and charts logs there, navigate hands the view one
 * chart, and show does that, waits and gathers the results.
 */
#include "FastChartPages.h"

#include "TestFiles.h"
#include "ViewDriver.h"
#include "chart/CreateHighChart.h"
#include "chart/ProgramPaths.h"
#include "commands/MergeLogs.h"
#include "commands/ScriptLibraries.h"

#include <QDir>
#include <QJsonDocument>
#include <QtTest>

#include <utility>

namespace tarnwick::testing {

using test::writeFile;

std::string logText(const QStringList& lines)
{
    // The header is 17 characters with its CR LF, so substr(17) of the result leaves the bare
    // lines.
    std::string text = "Date Time,Volts\r\n";
    for (const QString& line : lines)
        text += line.toStdString() + "\r\n";
    return text;
}

std::string replaceText(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

QStringList minutes(int hour, int firstMinute, int count, int second, double volts)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        // Minutes carry into the hour but not into the day: 11:40 with i = 20 gives 12:00, so a
        // log must end before midnight.
        const int minute = firstMinute + i;
        lines << QStringLiteral("21/02/2020 %1:%2:%3,%4")
                     .arg(hour + minute / 60, 2, 10, QLatin1Char('0'))
                     .arg(minute % 60, 2, 10, QLatin1Char('0'))
                     .arg(second, 2, 10, QLatin1Char('0'))
                     .arg(volts + i / 100.0, 0, 'f', 2);
    }
    return lines;
}

QStringList seconds(const QDateTime& start, int count, int firstHundredths)
{
    QStringList lines;
    lines.reserve(count);
    // From 1200 the volts go from 12.00 to 12.96, then back to 12.00 at i = 97.
    for (int i = 0; i < count; ++i)
        lines << start.addSecs(i).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss,"))
                + QString::number((firstHundredths + i % 97) / 100.0, 'f', 2);
    return lines;
}

QJsonObject evaluateJson(BrowserView& view, const QString& expression)
{
    // A result that is no object gives an empty one, whose numbers read as 0.
    return QJsonDocument::fromJson(evaluate(view, "JSON.stringify(" + expression + ")").toString().toUtf8())
        .object();
}

QString extremesOf(BrowserView& view)
{
    return evaluate(view, "JSON.stringify(" + kChart + ".xAxis[0].getExtremes())").toString();
}

bool FastChartFixture::prepareView()
{
    folder_ = program_.path().toStdString();
    QDir().mkpath(QString::fromStdString(jsFolderPath(folder_)));
    writeMissingScriptLibraries(jsFolderPath(folder_));
    view_ = std::make_unique<BrowserView>();
    view_->resize(BrowserView::kDesignedSize);
    view_->show();
    return QTest::qWaitForWindowExposed(view_.get());
}

Road FastChartFixture::chartOf(const std::vector<std::string>& logs)
{
    std::string charted = program_.filePath("LOG0.CSV").toStdString();
    writeFile(charted, logs.at(0));
    for (std::size_t i = 1; i < logs.size(); ++i) {
        const std::string added = program_.filePath(QStringLiteral("LOG%1.CSV").arg(i)).toStdString();
        writeFile(added, logs[i]);
        // The first merge joins LOG0 and LOG1; from then on the merged log is both an input and
        // the output.
        mergeLogs(charted, added, mergedLogPath(folder_));
        charted = mergedLogPath(folder_);
    }
    return CreateHighChart(folder_, charted, {}).fast;
}

void FastChartFixture::navigate(const Road& fast)
{
    // `shown` keeps the previous chart alive through the call, as handed_ no longer holds it.
    const Road shown = std::exchange(handed_, fast);
    view_->navigate(chartPagePath(folder_), fast, {}, {}, shown.get());
}

std::optional<Shown> FastChartFixture::show(const Road& fast)
{
    navigate(fast);
    if (!view_->waitForChart(30000))
        return std::nullopt;
    Shown shown;
    shown.readings = evaluate(*view_, kReadings).toString();
    shown.count = evaluate(*view_, kChart + ".readings().t.length").toInt();
    shown.readout = evaluate(*view_, "document.documentElement.dataset.readout").toString();
    shown.readoutNumbers = evaluate(*view_, "JSON.stringify(" + kChart + ".readout())").toString();
    shown.picture = view_->drawImage();
    return shown;
}

} // namespace tarnwick::testing
