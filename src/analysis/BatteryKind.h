#pragma once

#include <optional>
#include <string_view>

namespace tarnwick {

/// The battery's chemistry, as the user chose it; lead-acid unless told otherwise.
enum class BatteryKind { leadAcid, lifepo4 };

/// "lead-acid" or "lifepo4".
std::string_view batteryKindName(BatteryKind kind);
/// The kind of a name batteryKindName gives (any letter case); empty for another name.
std::optional<BatteryKind> batteryKindNamed(std::string_view name);

} // namespace tarnwick
