#pragma once

#include <string>
#include <vector>

namespace tarnwick {

/// Start-up: creates the js folder when it is missing, and gives its owner read, write
/// and search rights when the owner lacks any of them. Throws
/// "Cannot create folder "<path>". <reason>" when there is no folder to work in.
void prepareJsFolder(const std::string& jsFolder);

/// Close: removes from the js folder what the program put there (the chart page, the
/// merged log, the override template, which lives for one run, the temporaries a failed
/// replace left, and the script libraries named in `writtenLibraries`), then the folder
/// if that leaves it empty. Anything else stays, and so does the folder holding it. A
/// link named js is followed for the files and removed when its folder is left empty.
/// Reports nothing.
void removeWorkingFiles(const std::string& jsFolder, const std::vector<std::string>& writtenLibraries);

} // namespace tarnwick
