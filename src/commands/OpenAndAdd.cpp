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
std::shared_ptr<const FastChart> chartLog(const std::string& programFolder, const std::string& log,
    RunState& state, Desktop& desktop, const ChartBuild& build)
{
    const FirstReading recorded { state.FirstReadingDate, state.FirstReadingTime };
    try {
        BuiltChart chart;
        desktop.runLoad([&](const LoadControl& control) {
            ChartBuild withControl = build;
            withControl.control = &control;
            chart = CreateHighChart(programFolder, log, recorded, withControl);
        });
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
    const RunState before = state;
    state.mergedChart.reset();
    state.FirstReadingDate.clear();
    state.FirstReadingTime.clear();
    // Set before the build, so it names the chosen file also when the build fails.
    state.CurrentLogFile = log;
    std::shared_ptr<const FastChart> fast;
    try {
        fast = chartLog(programFolder, state.CurrentLogFile, state, desktop, build);
    } catch (const Cancelled&) {
        // A stopped build changes nothing, as if the log had not been chosen.
        state = before;
        throw;
    }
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

} // namespace tarnwick
