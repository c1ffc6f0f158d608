#pragma once

#include <string_view>

namespace tarnwick {

/// The bytes embedded under `name`, found without regard to letter case
/// (HIGHTEMPLATE, HIGHSTOCK, JQUERY, MAINICON). Throws "Resource <name> not found".
std::string_view findResource(std::string_view name);

} // namespace tarnwick
