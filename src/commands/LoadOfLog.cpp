#include "commands/LoadOfLog.h"

#include "base/Error.h"

#include <new>

namespace tarnwick {

std::string notEnoughMemoryText(const std::string& what)
{
    return "Not enough memory to chart \"" + what + "\"";
}

void runLoadOfLog(
    Desktop& desktop, const std::string& what, const std::function<void(const LoadControl&)>& work)
{
    try {
        desktop.runLoad(work);
    } catch (const std::bad_alloc&) {
        // Whatever the load held is freed by now, so the message itself can be made.
        throw Error(notEnoughMemoryText(what));
    }
}

} // namespace tarnwick
