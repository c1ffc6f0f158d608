#pragma once

#include <string>

namespace tarnwick {

/// Copies `from` to a file `to` that must not exist yet. False when it exists or the copy
/// fails; a partial copy is removed again.
bool copyToNewFile(const std::string& from, const std::string& to);

/// Copies `from` over `to` through a temporary file in `to`'s folder, so `to` is either
/// the old file or the whole copy. Nothing happens when both name the same file.
/// Throws Error ("Cannot open file" for `from`, "Cannot create file" for `to`).
void replaceWithCopy(const std::string& from, const std::string& to);

} // namespace tarnwick
