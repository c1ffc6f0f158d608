#pragma once

#include <QFile>
#include <QString>

#include <string>

namespace tarnwick {

// The core keeps paths as the file system's own bytes; Qt wants them as text.

/// A path of the core as Qt text.
inline QString toQtPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

/// A path from Qt as the core keeps it.
inline std::string fromQtPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace tarnwick
