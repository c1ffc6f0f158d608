#pragma once

#include <string>

namespace tarnwick {

/// `path` without trailing "/", except the one of the root.
std::string withoutTrailingSlashes(std::string path);

} // namespace tarnwick
