#include "base/Resource.h"

#include "base/AsciiCase.h"
#include "base/Error.h"

#include <cstddef>
#include <string>

namespace tarnwick::generated {
struct Entry {
    std::string_view name;
    std::string_view bytes;
};
extern const Entry kResources[];
extern const std::size_t kResourceCount;
} // namespace tarnwick::generated

namespace tarnwick {

std::string_view findResource(std::string_view name)
{
    for (std::size_t i = 0; i < generated::kResourceCount; ++i) {
        if (equalIgnoringAsciiCase(generated::kResources[i].name, name))
            return generated::kResources[i].bytes;
    }
    throw Error("Resource " + std::string(name) + " not found");
}

} // namespace tarnwick
