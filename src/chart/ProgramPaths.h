#pragma once

#include <string>

namespace tarnwick {

// Every working path is the program folder with a fixed tail appended. The program
// folder ends with "/" only when it is the root.

/// programFolder + "/js"
std::string jsFolderPath(const std::string& programFolder);
/// programFolder + "/js/Battery-Volts.htm", the first "//" made one (Open's form).
std::string chartPagePath(const std::string& programFolder);
/// programFolder + "/js/Battery-Volts.htm" as joined, no collapsing (Add's form).
std::string joinedChartPagePath(const std::string& programFolder);
/// programFolder + "/js/highchart-template.htm"
std::string overrideTemplatePath(const std::string& programFolder);
/// programFolder + "/js/New.csv"
std::string mergedLogPath(const std::string& programFolder);
/// programFolder + "/highchart-template.htm", where Recover writes the template.
std::string recoveredTemplatePath(const std::string& programFolder);
/// The part after the last "/", extension included.
std::string fileNamePart(const std::string& path);

} // namespace tarnwick
