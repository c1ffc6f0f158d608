#pragma once

#include <string>

namespace tarnwick {

/// Hides `name` in `folder` the way Linux file managers know: a line `name` in the
/// folder's ".hidden" file, added only when not there yet. A list that is a link, or no
/// plain file of the user's alone, is left as it is; failures are ignored.
void markHidden(const std::string& folder, const std::string& name);

} // namespace tarnwick
