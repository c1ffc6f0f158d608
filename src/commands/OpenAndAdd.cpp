#include "chart/CreateHighChart.h"
#include "chart/FileIo.h"
#include "chart/MergeLogs.h"
#include "chart/ProgramPaths.h"
#include "commands/LogCommands.h"

namespace tarnwick {

namespace {

constexpr const char* kOpenFilter = "CVS files (*.csv)|*.csv|All files (*.*)|*.*";

} // namespace

void openLog(const std::string& programFolder, RunState& state, Desktop& desktop)
{
    // Emptied before the dialog, so a cancelled Open still forgets the last first reading.
    state.FirstReadingDate.clear();
    state.FirstReadingTime.clear();
    const auto chosen = desktop.chooseLogToOpen(kOpenFilter);
    if (!chosen)
        return;
    // Set before the build, so it names the chosen file also when the build fails.
    state.CurrentLogFile = *chosen;
    CreateHighChart(programFolder, state.CurrentLogFile, state);
    const std::string page = chartPagePath(programFolder);
    if (fileExists(page))
        desktop.navigate(page);
    desktop.setViewMenuEnabled(fileExists(state.CurrentLogFile));
    desktop.setStatusLine(state.CurrentLogFile);
}

void addLog(const std::string& programFolder, RunState& state, Desktop& desktop)
{
    const std::string merged = mergedLogPath(programFolder);
    // An empty filter keeps the one the last Open set.
    const auto chosen = desktop.chooseLogToOpen("");
    if (!chosen)
        return;
    // Both logs are read before the status line changes and before the merged log is
    // written, which may be the current log itself after an earlier Add.
    mergeLogs(state.CurrentLogFile, *chosen, merged,
        [&] { desktop.setStatusLine(state.CurrentLogFile + " + " + *chosen); });
    state.CurrentLogFile = merged;
    CreateHighChart(programFolder, merged, state);
    const std::string page = joinedChartPagePath(programFolder);
    if (fileExists(page))
        desktop.navigate(page);
}

} // namespace tarnwick
