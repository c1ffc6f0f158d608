#include "analysis/Thresholds.h"

#include "analysis/StateOfCharge.h"

#include <algorithm>
#include <initializer_list>

namespace tarnwick {

Thresholds thresholdsFor(BatteryKind kind, int scale)
{
    // Lead-acid, flooded and AGM alike: a starter pulls a 12 V battery down by 1 V and more (a
    // 1 s reading may catch only part of a short restart: 0.6 V, where the alternator follows),
    // the usual engine-start pass mark (9.6 V), 12.0 V about 40 % charged by either table,
    // 10.5 V fully discharged, 13.2 V only on charge (the lowest float voltage), 14.2 V
    // absorption, 14.8 V above bulk and absorption but below equalising: too high for an
    // alternator, whose regulator compensates little for the cold, while a charger's absorption
    // with the usual -18 mV/°C reaches 15.0 V near freezing, so off an engine only more is a
    // fault. LiFePO4 (four cells):
    // 2.5 V a cell under a starter load, 12.8 V 20 % and 12.0 V 10 % by its table, 3.4 V a
    // cell only on charge, 3.55 V absorption, above the 3.65 V a cell that is the most it is
    // charged at (its chargers do not compensate); its resting volts hardly move, so a smaller
    // move tells a charger.
    // A charge ends below 12.9 V (13.4 V), as an alternator at idle with loads on may hold no
    // more. Glitches: below a quarter or above one and a half times the system's 12 V (a starter
    // pulls a worn battery down to 4 V, so half would take real starts for glitches).
    Thresholds t = kind == BatteryKind::lifepo4 ? Thresholds { 1.0, 10.0, 12.8, 12.0, 13.6, 14.2, 14.7, 14.7,
        0.5, 0.1, 0.2, 0.03, 2.5, 3.0, 18.0, 0.6, 0.05 }
                                                : Thresholds { 1.0, 9.6, 12.0, 10.5, 13.2, 14.2, 14.8, 15.0,
                                                      0.5, 0.1, 0.3, 0.05, 2.5, 3.0, 18.0, 0.6, 0.05 };
    // A battery that rests above the charge the flat mark stands for is not flat: above its
    // table's 0 % for lead-acid (10.5 V is a discharged battery under load), above the mark
    // for LiFePO4 (12.0 V is its table's 10 %).
    t.flatRecovered = std::max(t.flat + t.spellMargin, emptyRestingVolts(kind));
    for (double* value : { &t.crankDrop, &t.crankWeak, &t.low, &t.flat, &t.charge, &t.full, &t.overVoltage,
             &t.chargerOver, &t.crankBack, &t.spellMargin, &t.chargeMargin, &t.restBand, &t.glitchJump,
             &t.glitchBelow, &t.glitchAbove, &t.crankShallow, &t.glitchTwins, &t.flatRecovered })
        *value *= scale;
    return t;
}

int systemScale(std::size_t readings, std::size_t above18, std::size_t above36)
{
    if (above36 * 2 > readings)
        return 4;
    if (above18 * 2 > readings)
        return 2;
    return 1;
}

} // namespace tarnwick
