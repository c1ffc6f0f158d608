#include "analysis/BatteryKind.h"

#include "base/AsciiCase.h"

#include <initializer_list>

namespace tarnwick {

std::string_view batteryKindName(BatteryKind kind)
{
    return kind == BatteryKind::lifepo4 ? "lifepo4" : "lead-acid";
}

std::optional<BatteryKind> batteryKindNamed(std::string_view name)
{
    for (const BatteryKind kind : { BatteryKind::leadAcid, BatteryKind::lifepo4 }) {
        if (equalIgnoringAsciiCase(name, batteryKindName(kind)))
            return kind;
    }
    return std::nullopt;
}

} // namespace tarnwick
