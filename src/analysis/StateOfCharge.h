#pragma once

#include "analysis/BatteryKind.h"

namespace tarnwick {

/// The state of charge in percent (0 to 100) that a battery of `kind` resting at `volts`
/// suggests, by its kind's published open-circuit voltage table for a 12 V battery;
/// `scale` (1, 2 or 4) is the system's voltage over 12 V. Only an estimate: temperature,
/// age and a surface charge move it. NaN for NaN volts.
double chargePercent(BatteryKind kind, double volts, int scale);

/// The 12 V volts at which that table puts a resting battery of `kind` at 0 %.
double emptyRestingVolts(BatteryKind kind);

} // namespace tarnwick
