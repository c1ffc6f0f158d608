#include "platform/HiddenList.h"

#include <fstream>
#include <sstream>

namespace tarnwick {

void markHidden(const std::string& folder, const std::string& name)
{
    const std::string listPath = folder + (folder.ends_with('/') ? "" : "/") + ".hidden";
    std::string content;
    if (std::ifstream in { listPath, std::ios::binary }) {
        std::ostringstream text;
        text << in.rdbuf();
        content = text.str();
    }
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (line == name)
            return;
    }
    std::ofstream out(listPath, std::ios::binary | std::ios::app);
    if (!content.empty() && !content.ends_with('\n'))
        out << '\n';
    out << name << '\n';
}

} // namespace tarnwick
