#include "commands/WorkingFiles.h"

#include "base/FileIo.h"
#include "base/Resource.h"
#include "chart/ProgramPaths.h"
#include "commands/ScriptLibraries.h"
#include "commands/WorkingFolder.h"

namespace tarnwick {

void startWorkingFiles(
    const std::string& programFolder, std::vector<std::string>& written, const HideInFolder& hide)
{
    const std::string jsFolder = jsFolderPath(programFolder);
    prepareJsFolder(jsFolder);
    if (hide)
        hide(programFolder, "js");
    writeMissingScriptLibraries(jsFolder, &written);
}

void closeWorkingFiles(const std::string& programFolder, const std::vector<std::string>& written)
{
    // Only what this program put there goes: the folder may be the user's own.
    removeWorkingFiles(jsFolderPath(programFolder), written);
}

void recoverTemplate(const std::string& programFolder)
{
    OutputFile file(recoveredTemplatePath(programFolder));
    file.write(findResource("HIGHTEMPLATE"));
    file.close();
}

} // namespace tarnwick
