#include "chart/ProgramPaths.h"

namespace tarnwick {

std::string jsFolderPath(const std::string& programFolder)
{
    return programFolder + "/js";
}

std::string chartPagePath(const std::string& programFolder)
{
    // Only a program folder at the root ends in "/", and only there does joining double it.
    std::string path = joinedChartPagePath(programFolder);
    if (const auto doubled = path.find("//"); doubled != std::string::npos)
        path.erase(doubled, 1);
    return path;
}

std::string joinedChartPagePath(const std::string& programFolder)
{
    return programFolder + "/js/Battery-Volts.htm";
}

std::string overrideTemplatePath(const std::string& programFolder)
{
    return programFolder + "/js/highchart-template.htm";
}

std::string mergedLogPath(const std::string& programFolder)
{
    return programFolder + "/js/New.csv";
}

std::string recoveredTemplatePath(const std::string& programFolder)
{
    return programFolder + "/highchart-template.htm";
}

std::string fileNamePart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace tarnwick
