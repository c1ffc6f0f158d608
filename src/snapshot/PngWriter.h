#pragma once

#include "snapshot/Bitmap.h"

#include <string>

namespace tarnwick {

/// Writes `bitmap` as an 8-bit true-colour PNG: Sub filter on every row, deflate level 7,
/// IDAT chunks of 65535 bytes, no ancillary chunks. Throws Error on a file failure.
void writePng(const Bitmap& bitmap, const std::string& path);

} // namespace tarnwick
