#include "commands/WorkingFiles.h"

#include "base/FileIo.h"
#include "base/Resource.h"
#include "chart/ProgramPaths.h"
#include "commands/ScriptLibraries.h"
#include "commands/WorkingFolder.h"

namespace tarnwick {

void startWorkingFiles(const std::string& programFolder, SessionFiles& files, const HideInFolder& hide)
{
    const std::string jsFolder = jsFolderPath(programFolder);
    prepareJsFolder(jsFolder);
    if (hide)
        hide(programFolder, "js");
    files.foundBefore = findForeignRunFiles(jsFolder);
    writeMissingScriptLibraries(jsFolder, &files.writtenLibraries);
}

void closeWorkingFiles(const std::string& programFolder, const SessionFiles& files)
{
    // Only what this program put there goes: the folder may be the user's own.
    removeWorkingFiles(jsFolderPath(programFolder), files.writtenLibraries, files.foundBefore);
}

void recoverTemplate(const std::string& programFolder)
{
    OutputFile file(recoveredTemplatePath(programFolder));
    file.write(findResource("HIGHTEMPLATE"));
    file.close();
}

} // namespace tarnwick
