#pragma once

namespace tarnwick {

/// The state of charge in percent (0 to 100) that a 12 V flooded lead-acid battery's
/// resting voltage suggests, by the open-circuit voltage table in Trojan Battery's user
/// guide; `volts` is per 12 V. Only an estimate: temperature, age and a surface charge
/// move it.
double leadAcidChargePercent(double volts);

} // namespace tarnwick
