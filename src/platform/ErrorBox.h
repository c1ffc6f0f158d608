#pragma once

#include "base/LoadControl.h"

#include <QString>

#include <exception>
#include <string>

class QWidget;

namespace tarnwick {

/// The application title for an executable file name: the name up to its first ".",
/// the first character in upper case and every other in lower case ("tarnwick" and
/// "TARNWICK.bin" give "Tarnwick").
QString applicationTitle(const QString& executableFileName);
/// The application title of the running executable.
QString applicationTitle();

/// Shows `message` (with errorBoxText's full stop) in a modal error box: error icon, one
/// OK button, the application title as caption. Never throws.
void showErrorBox(QWidget* parent, const std::string& message) noexcept;

/// Runs an event handler; whatever it throws is shown in the error box and goes no
/// further, so no exception ever reaches Qt's event loop.
template<typename Handler> void guarded(QWidget* parent, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const Cancelled&) {
        // Stopped on the user's request: nothing to tell.
    } catch (const std::exception& error) {
        showErrorBox(parent, error.what());
    } catch (...) {
        showErrorBox(parent, "Unexpected error");
    }
}

} // namespace tarnwick
