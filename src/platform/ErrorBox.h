#pragma once

#include "base/ErrorWithChoice.h"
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

/// Shows `message` (with errorBoxText's full stop) in a modal error box: error icon, an
/// OK button, the application title as caption. With a `choice`, a second button of that
/// text stands beside OK; true when it was pressed. Never throws.
bool showErrorBox(QWidget* parent, const std::string& message, const std::string& choice = {}) noexcept;

/// Runs an event handler; whatever it throws is shown in the error box and goes no
/// further, so no exception ever reaches Qt's event loop. An error with a choice that the
/// user takes has it carried out, guarded the same way.
template<typename Handler> void guarded(QWidget* parent, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const Cancelled&) {
        // Stopped on the user's request: nothing to tell.
    } catch (const ErrorWithChoice& error) {
        if (showErrorBox(parent, error.what(), error.choice()))
            guarded(parent, error.accept());
    } catch (const std::exception& error) {
        showErrorBox(parent, error.what());
    } catch (...) {
        showErrorBox(parent, "Unexpected error");
    }
}

} // namespace tarnwick
