#include "base/Error.h"

#include <cstring>

namespace tarnwick {

[[noreturn]] void throwCannotOpen(const std::string& path, int errnum)
{
    throw Error("Cannot open file \"" + path + "\". " + std::strerror(errnum));
}

[[noreturn]] void throwCannotCreate(const std::string& path, int errnum)
{
    throw Error("Cannot create file \"" + path + "\". " + std::strerror(errnum));
}

[[noreturn]] void throwCannotWrite(const std::string& path, int errnum)
{
    throw Error("Cannot write file \"" + path + "\". " + std::strerror(errnum));
}

std::string errorBoxText(std::string message)
{
    // Compared as unsigned bytes, so text ending in a non-ASCII byte also gets its stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

} // namespace tarnwick
