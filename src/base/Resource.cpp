#include "base/Resource.h"

#include "base/Error.h"

#include <algorithm>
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

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::string_view findResource(std::string_view name)
{
    for (std::size_t i = 0; i < generated::kResourceCount; ++i) {
        if (equalIgnoringCase(generated::kResources[i].name, name))
            return generated::kResources[i].bytes;
    }
    throw Error("Resource " + std::string(name) + " not found");
}

} // namespace tarnwick
