#pragma once

#include <string>

namespace tarnwick {

/// Deletes a file or folder with everything below it, permanently; a symlink is
/// removed, never what it points to. Reports nothing.
void deleteTree(const std::string& path);
/// Moves one file into the desktop trash (freedesktop.org Trash); true when it arrived.
bool moveToTrash(const std::string& path);
/// Starts the desktop's default application for text/plain on `path`, passed as one
/// argument, never through a shell. Does not wait. Returns false when none could start.
bool openInTextEditor(const std::string& path);
/// Opens a web address in the user's browser.
bool openUrl(const std::string& url);

} // namespace tarnwick
