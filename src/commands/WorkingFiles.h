#pragma once

#include "commands/SessionFiles.h"

#include <functional>
#include <string>

namespace tarnwick {

/// Hides `name` inside `folder` from the file manager's view.
using HideInFolder = std::function<void(const std::string& folder, const std::string& name)>;

/// Start-up: the program folder's js folder made ready to work in (see prepareJsFolder),
/// hidden with `hide` when given, and the script libraries it lacks written into it. The
/// names of the libraries written (or begun) are added to `files`, also when one fails,
/// and so is a chart page or merged log found there that this run must leave alone (see
/// findForeignRunFiles), for closeWorkingFiles.
void startWorkingFiles(const std::string& programFolder, SessionFiles& files, const HideInFolder& hide = {});

/// Close: removes from the program folder's js folder what this run put there (see
/// removeWorkingFiles). Always the folder named in full: a file dialog may have left the
/// current directory where another "js" lies.
void closeWorkingFiles(const std::string& programFolder, const SessionFiles& files);

/// Help > Recover default template: the built-in chart template written to the program
/// folder, for the user to edit.
void recoverTemplate(const std::string& programFolder);

} // namespace tarnwick
