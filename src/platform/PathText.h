#pragma once

#include <QString>

#include <string>

namespace tarnwick {

// The core keeps paths as the file system's own bytes; Qt wants them as text. A name need
// not be UTF-8: each byte that is not part of a UTF-8 character stands in the text as one
// of U+DC80..U+DCFF, and goes back as that byte, so every path survives the trip.

/// A path of the core as Qt text.
QString toQtPath(const std::string& path);

/// A path from Qt (or from toQtPath) as the core keeps it.
std::string fromQtPath(const QString& path);

} // namespace tarnwick
