#pragma once

#include "snapshot/Bitmap.h"

#include <string>

namespace tarnwick {

/// Writes `bitmap` as a baseline JFIF JPEG of quality 90 through libjpeg.
/// Throws Error("JPEG error #<code>") or a file failure.
void writeJpeg(const Bitmap& bitmap, const std::string& path);

} // namespace tarnwick
