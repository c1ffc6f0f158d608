#pragma once

#include <string>
#include <vector>

namespace tarnwick {

/// Writes highstock.js and then jquery.min.js into `jsFolder` from the HIGHSTOCK and
/// JQUERY resources, byte for byte, each only when no file of that name exists there.
/// Throws "Cannot create file"/"Stream write error"; when highstock.js fails, jquery.min.js
/// is not tried. The names of the files it writes (or began to) are added to `written`.
void writeMissingScriptLibraries(const std::string& jsFolder, std::vector<std::string>* written = nullptr);

} // namespace tarnwick
