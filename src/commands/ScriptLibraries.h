#pragma once

#include <string>
#include <vector>

namespace tarnwick {

/// Writes highstock.js and then jquery.min.js into `jsFolder` from the HIGHSTOCK and
/// JQUERY resources, byte for byte, each only when no file of that name exists there.
/// Throws "Cannot create file"/"Cannot write file"; when highstock.js fails, jquery.min.js
/// is not tried. The names of the files it writes (or began to) are added to `written`, and
/// those of files already there that hold exactly the library (a killed run's): they are
/// this run's to remove. A link of a library's name is never taken for one.
void writeMissingScriptLibraries(const std::string& jsFolder, std::vector<std::string>* written = nullptr);

} // namespace tarnwick
