#pragma once

#include <string>

namespace tarnwick {

/// Writes highstock.js and then jquery.min.js into `jsFolder` from the HIGHSTOCK and
/// JQUERY resources, byte for byte, each only when no file of that name exists there.
/// Throws "Cannot create file"/"Stream write error"; when highstock.js fails, jquery.min.js
/// is not tried.
void writeMissingScriptLibraries(const std::string& jsFolder);

} // namespace tarnwick
