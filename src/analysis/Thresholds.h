#pragma once

#include "analysis/BatteryKind.h"

#include <cstddef>

namespace tarnwick {

/// The volts and times that make an event, for one battery kind and system voltage.
struct Thresholds {
    double crankDrop; ///< a crank lies this far below the median of the 30 s before it
    double crankWeak; ///< a crank whose cranking level is below this is weak
    double low; ///< below it for kLowMs: a low spell
    double flat; ///< below it for kFlatMs: a flat spell
    double charge; ///< at or above it for kChargeMs: charging
    double full; ///< the time at or above it is counted within a charge
    double overVoltage; ///< at or above it for kOverMs while an engine runs: its regulator holds it too high
    double chargerOver; ///< the same off an engine: above a charger's compensated setting in the cold
    double crankBack; ///< a crank comes back to within this of the volts before it (or to charging)
    double spellMargin; ///< a spell ends once the volts stay this far past its threshold
    double chargeMargin; ///< a charge's: an alternator at idle holds less than the charge mark
    double restBand; ///< minute means moving more than this within kRestLookMs: not at rest
    double glitchJump; ///< a lone reading this far from both neighbours: a glitch
    double glitchBelow; ///< a reading below it cannot be the battery's
    double glitchAbove; ///< nor one above it
    double crankShallow; ///< a fall short of the crank drop but this deep: a start if charging follows
    double glitchTwins; ///< a lone low reading between neighbours this close: a glitch
    double flatRecovered = 0; ///< a flat spell from and back to this or more was a load's sag
};

inline constexpr double kCrankBeforeMs = 30'000; ///< the stretch whose median a crank falls from
inline constexpr double kCrankJustBeforeMs = 5'000; ///< or the median of these, where lower
inline constexpr double kCrankLongestMs = 30'000; ///< a crank is back up within this
inline constexpr double kCrankSpacingMs = 2'000; ///< readings further apart cannot show a crank
inline constexpr double kCrankMergeMs = 5'000; ///< dips closer than this are one crank
inline constexpr double kTriesMs = 60'000; ///< cranks this close without charging: tries
inline constexpr double kLowMs = 5 * 60'000;
inline constexpr double kFlatMs = 60'000;
inline constexpr double kFlatBeforeMs = 5 * 60'000; ///< a flat spell is entered from the highest of these
inline constexpr double kChargeMs = 5 * 60'000;
inline constexpr double kOverMs = 60'000;
inline constexpr double kSpellHoldMs = 3 * 60'000; ///< a spell ends once the volts stay back this long
inline constexpr double kSagLongestMs = 30 * 60'000; ///< a load's sag: below the low mark longer, it is low
inline constexpr double kSpellQuietMs = 30 * 60'000; ///< or once none is on its side for this long
inline constexpr double kRestMs = 6 * 60 * 60'000; ///< steady time before a reading counts as resting
inline constexpr double kRestBucketMs = 60'000; ///< rest is judged on the means of these buckets
inline constexpr double kRestLookMs = 30 * 60'000; ///< a mean is compared with those this far back
inline constexpr double kTrendBucketMs = 10 * 60'000; ///< a slow move is judged on these means
inline constexpr double kTrendLookMs = 3 * 60 * 60'000; ///< over this long
inline constexpr double kMsPerDay = 86'400'000;

/// The thresholds of a 12 V battery of `kind`, each volts value times `scale` (1, 2 or 4).
Thresholds thresholdsFor(BatteryKind kind, int scale);

/// 2 for a 24 V system, 4 for 48 V, else 1: by the median reading, more than half of the
/// `readings` being above 18 V (or 36 V).
int systemScale(std::size_t readings, std::size_t above18, std::size_t above36);

} // namespace tarnwick
