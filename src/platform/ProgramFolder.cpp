#include "platform/ProgramFolder.h"

#include "platform/PathText.h"

#include <QCoreApplication>
#include <QFile>

namespace tarnwick {

std::string programFolder()
{
    std::string folder = fromQtPath(QCoreApplication::applicationDirPath());
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace tarnwick
