#include "base/FileIo.h"
#include "chart/ChartError.h"
#include "chart/CreateHighChart.h"
#include "chart/ProgramPaths.h"
#include "commands/LogCommands.h"
#include "commands/MergeLogs.h"

namespace tarnwick {

namespace {

constexpr const char* kOpenFilter = "CVS files (*.csv)|*.csv|All files (*.*)|*.*";

void record(RunState& state, const FirstReading& first)
{
    state.FirstReadingDate = first.date;
    state.FirstReadingTime = first.time;
}

// Charts `log` and records its first reading, also when the build fails after reaching it.
std::shared_ptr<const FastChart> chartLog(
    const std::string& programFolder, const std::string& log, RunState& state, const ChartBuild& build)
{
    try {
        BuiltChart chart
            = CreateHighChart(programFolder, log, { state.FirstReadingDate, state.FirstReadingTime }, build);
        record(state, chart.first);
        return std::move(chart.fast);
    } catch (const ChartError& error) {
        record(state, error.first());
        throw;
    }
}

} // namespace

void openLog(const std::string& programFolder, RunState& state, Desktop& desktop)
{
    // Emptied before the dialog, so a cancelled Open still forgets the last first reading.
    state.FirstReadingDate.clear();
    state.FirstReadingTime.clear();
    const auto chosen = desktop.chooseLogToOpen(kOpenFilter);
    if (chosen)
        openChosenLog(programFolder, state, desktop, *chosen);
}

void openChosenLog(const std::string& programFolder, RunState& state, Desktop& desktop,
    const std::string& log, const ChartBuild& build)
{
    state.FirstReadingDate.clear();
    state.FirstReadingTime.clear();
    // Set before the build, so it names the chosen file also when the build fails.
    state.CurrentLogFile = log;
    auto fast = chartLog(programFolder, state.CurrentLogFile, state, build);
    const std::string page = chartPagePath(programFolder);
    if (fileExists(page))
        desktop.navigate(page, std::move(fast));
    desktop.setViewMenuEnabled(fileExists(state.CurrentLogFile));
    desktop.setStatusLine(state.CurrentLogFile);
}

void addLog(const std::string& programFolder, RunState& state, Desktop& desktop)
{
    // An empty filter keeps the one the last Open set.
    const auto chosen = desktop.chooseLogToOpen("");
    if (chosen)
        addChosenLog(programFolder, state, desktop, *chosen);
}

void addChosenLog(const std::string& programFolder, RunState& state, Desktop& desktop, const std::string& log,
    const ChartBuild& build)
{
    const std::string merged = mergedLogPath(programFolder);
    // Both logs are read before the status line changes and before the merged log is
    // written, which may be the current log itself after an earlier Add.
    mergeLogs(state.CurrentLogFile, log, merged,
        [&] { desktop.setStatusLine(state.CurrentLogFile + " + " + log); });
    state.CurrentLogFile = merged;
    auto fast = chartLog(programFolder, merged, state, build);
    const std::string page = joinedChartPagePath(programFolder);
    if (fileExists(page))
        desktop.navigate(page, std::move(fast));
}

void chartLogs(const std::string& programFolder, RunState& state, Desktop& desktop,
    const std::vector<std::string>& logs, bool ontoChart, const ChartBuild& build)
{
    bool add = ontoChart;
    for (const std::string& log : logs) {
        if (add)
            addChosenLog(programFolder, state, desktop, log, build);
        else
            openChosenLog(programFolder, state, desktop, log, build);
        add = true;
    }
}

} // namespace tarnwick
