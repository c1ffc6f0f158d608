#include "base/Error.h"
#include "chart/ProgramPaths.h"
#include "commands/FileCopy.h"
#include "commands/LogCommands.h"
#include "commands/RetireLog.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tarnwick {

namespace {

constexpr const char* kSaveFilter = "CVS files (*.csv)|*.csv|Text files (*.txt) |*.txt|All files (*.*)|*.*";

} // namespace

std::string defaultCopyName(const RunState& state, LocalDate today)
{
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", today.year, today.month, today.day);
    return std::string(date) + "-" + state.FirstReadingTime + "-" + fileNamePart(state.CurrentLogFile);
}

std::string moveQuestion(const RunState& state)
{
    return "Move '" + state.CurrentLogFile + "' from SD card to Recycle Bin?";
}

void saveLogAs(const std::string& programFolder, const RunState& state, Desktop& desktop, LocalDate today)
{
    const auto chosen = desktop.chooseCopyName(kSaveFilter, defaultCopyName(state, today));
    if (!chosen)
        return;
    // Saved onto the log itself: there is no copy, so the log is not offered for the trash.
    std::error_code ec;
    if (std::filesystem::equivalent(*chosen, state.CurrentLogFile, ec))
        return;
    // A copy that cannot be made is reported, and the log is then not offered for the
    // trash: it would be gone with no saved copy to show for it.
    try {
        replaceWithCopy(state.CurrentLogFile, *chosen);
    } catch (const Error& error) {
        desktop.showError(error.what());
        return;
    }
    moveLog(programFolder, state, desktop);
}

void moveLog(const std::string& programFolder, const RunState& state, Desktop& desktop)
{
    if (!desktop.confirm(moveQuestion(state)))
        return;
    retireLog(programFolder, state, desktop);
}

} // namespace tarnwick
