#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>

namespace tarnwick {

std::string programFolder()
{
    std::string folder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace tarnwick
