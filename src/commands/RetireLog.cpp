#include "commands/RetireLog.h"

#include "base/Error.h"
#include "chart/ProgramPaths.h"
#include "commands/FileCopy.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace tarnwick {

namespace {

std::string cannotTrashMessage(const std::string& path)
{
    return "Cannot move file \"" + path + "\" to the trash";
}

// Into the trash, or nothing with `refusal` set to what the user is told.
std::optional<std::string> trash(
    Desktop& desktop, const std::string& path, const std::string& log, std::string& refusal)
{
    try {
        if (auto trashed = desktop.moveToTrash(path, log))
            return trashed;
        refusal = cannotTrashMessage(log);
    } catch (const Error& error) {
        refusal = error.what();
    }
    return std::nullopt;
}

} // namespace

void retireLog(const std::string& programFolder, const RunState& state, Desktop& desktop)
{
    const std::string& log = state.CurrentLogFile;
    const std::string movedText = log + " (Moved to Recycle Bin)";
    // Joined as it stands: at the root the separator is doubled, which names the same file.
    const std::string destination = programFolder + "/" + fileNamePart(log);

    bool copied = false;
    try {
        copied = copyToNewFile(log, destination);
    } catch (const Error& error) {
        desktop.showError(error.what());
        return;
    }
    if (copied) {
        // Unlike the old shell call, a refusing trash is reported, and the log is deleted
        // only once its copy is in the trash; the copy is taken back out of the program
        // folder. The trash names the log's own place, so Restore puts it back there.
        std::string refusal;
        const auto trashed = trash(desktop, destination, log, refusal);
        if (!trashed) {
            ::unlink(destination.c_str());
            desktop.showError(refusal);
            return;
        }
        // A log that cannot be deleted (a locked card) is still where it was: the copy
        // must not stay in the trash as though it had moved. One already gone has moved.
        if (::unlink(log.c_str()) != 0 && errno != ENOENT) {
            const int err = errno;
            desktop.discardFromTrash(*trashed);
            desktop.showError("Cannot delete file \"" + log + "\". " + std::strerror(err));
            return;
        }
        desktop.setStatusLine(movedText);
        return;
    }

    // The log already lies in the program folder: it goes to the trash itself. Only the
    // file system can say so; a name compare could take another file for the log.
    std::error_code ec;
    if (std::filesystem::equivalent(destination, log, ec)) {
        if (std::string refusal; !trash(desktop, log, log, refusal)) {
            desktop.showError(refusal);
            return;
        }
        desktop.setStatusLine(movedText);
    }
    // Otherwise another file of that name is there, or the copy failed: nothing happens.
}

} // namespace tarnwick
