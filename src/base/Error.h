#pragma once

#include <stdexcept>
#include <string>

namespace tarnwick {

/// A failure whose message is shown to the user as it stands (see errorBoxText).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// "Cannot open file "<path>". <reason>" for a file that cannot be read.
[[noreturn]] void throwCannotOpen(const std::string& path, int errnum);
/// "Cannot create file "<path>". <reason>" for a file that cannot be created.
[[noreturn]] void throwCannotCreate(const std::string& path, int errnum);
/// "Cannot write file "<path>". <reason>" for a file that could not be written whole.
[[noreturn]] void throwCannotWrite(const std::string& path, int errnum);

/// The text the error box shows: the message, with a full stop appended
/// when its last character sorts after ".".
std::string errorBoxText(std::string message);

} // namespace tarnwick
