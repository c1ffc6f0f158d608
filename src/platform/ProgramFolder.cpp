#include "platform/ProgramFolder.h"

#include "base/FolderPath.h"
#include "platform/PathText.h"

#include <QCoreApplication>
#include <QFile>

namespace tarnwick {

std::string programFolder()
{
    return withoutTrailingSlashes(fromQtPath(QCoreApplication::applicationDirPath()));
}

} // namespace tarnwick
