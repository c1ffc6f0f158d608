#include "commands/RetireLog.h"

#include "chart/ProgramPaths.h"
#include "commands/FileCopy.h"

#include <filesystem>
#include <unistd.h>

namespace tarnwick {

namespace {

std::string cannotTrashMessage(const std::string& path)
{
    return "Cannot move file \"" + path + "\" to the trash";
}

} // namespace

void retireLog(const std::string& programFolder, const RunState& state, Desktop& desktop)
{
    const std::string& log = state.CurrentLogFile;
    const std::string movedText = log + " (Moved to Recycle Bin)";
    // Joined as it stands: at the root the separator is doubled, which names the same file.
    const std::string destination = programFolder + "/" + fileNamePart(log);

    if (copyToNewFile(log, destination)) {
        // Unlike the old shell call, a refusing trash is reported, and the log is deleted
        // only once its copy is in the trash; the copy is taken back out of the program folder.
        if (!desktop.moveToTrash(destination)) {
            ::unlink(destination.c_str());
            desktop.showError(cannotTrashMessage(log));
            return;
        }
        ::unlink(log.c_str()); // as before, the outcome is not examined
        desktop.setStatusLine(movedText);
        return;
    }

    // The log already lies in the program folder: it goes to the trash itself. Only the
    // file system can say so; a name compare could take another file for the log.
    std::error_code ec;
    if (std::filesystem::equivalent(destination, log, ec)) {
        if (!desktop.moveToTrash(log)) {
            desktop.showError(cannotTrashMessage(log));
            return;
        }
        desktop.setStatusLine(movedText);
    }
    // Otherwise another file of that name is there, or the copy failed: nothing happens.
}

} // namespace tarnwick
