#pragma once

#include <string>

namespace tarnwick {

/// Copies `from` to a file `to` that must not exist yet, with `from`'s permission bits,
/// and puts the copy and its name on the disk. False when it exists or the copy fails; a
/// partial copy is removed again. Throws "Cannot open file" when `from` is no regular file.
bool copyToNewFile(const std::string& from, const std::string& to);

/// Copies `from` over `to` with a durable ReplacingFile, so `to` is either the old file or
/// the whole copy; the copy takes `from`'s permission bits. Nothing happens when both name
/// the same file. Throws Error ("Cannot open file" for `from`, also when it is no regular
/// file, "Cannot create file" for `to`, a failed write included).
void replaceWithCopy(const std::string& from, const std::string& to);

} // namespace tarnwick
