#include "commands/ScriptLibraries.h"

#include "base/FileIo.h"
#include "base/Resource.h"

#include <string_view>

namespace tarnwick {

void writeMissingScriptLibraries(const std::string& jsFolder, std::vector<std::string>* written)
{
    struct Library {
        std::string_view resource;
        std::string_view fileName;
    };
    for (const Library library :
        { Library { "highstock", "highstock.js" }, Library { "jquery", "jquery.min.js" } }) {
        const std::string path = jsFolder + "/" + std::string(library.fileName);
        if (fileExists(path))
            continue;
        const std::string_view bytes = findResource(library.resource);
        // Counted from the start: a part written before a failure is the program's too.
        if (written)
            written->emplace_back(library.fileName);
        OutputFile file(path);
        file.write(bytes);
        file.close();
    }
}

} // namespace tarnwick
