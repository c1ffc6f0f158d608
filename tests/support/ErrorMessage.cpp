#include "ErrorMessage.h"

#include "base/Error.h"

#include <exception>

namespace tarnwick::test {

std::string errorMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("<not a tarnwick::Error: ") + e.what() + ">";
    }
    return "<no error>";
}

std::string thrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

} // namespace tarnwick::test
