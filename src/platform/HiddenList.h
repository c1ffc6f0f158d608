#pragma once

#include <string>

namespace tarnwick {

/// Hides `name` in `folder` the way Linux file managers know: a line `name` in the
/// folder's ".hidden" file, added only when not there yet. Failures are ignored.
void markHidden(const std::string& folder, const std::string& name);

} // namespace tarnwick
