#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnwick {

/// A file of js as start-up found it: the same entry, never rewritten, while these match.
struct FoundFile {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed {};
};

/// What one run counts as its own in the js folder, for the close.
struct SessionFiles {
    std::vector<std::string> writtenLibraries; ///< script files this run wrote, or took over
    /// The chart page or merged log that was there before this run and is not recognisably
    /// a Tarnwick's: it stays at close unless this run wrote over it.
    std::vector<FoundFile> foundBefore;
};

} // namespace tarnwick
