#pragma once

#include <string>

namespace tarnwick {

/// The folder that holds the running executable, without a trailing "/" except at "/".
std::string programFolder();

} // namespace tarnwick
