#include "analysis/StateOfCharge.h"

#include <cmath>
#include <span>

namespace tarnwick {

namespace {

struct Row {
    double volts;
    double percent;
};

// Trojan's flooded table, 10 % rows at 80 F; its last step is carried on down to 0 %.
constexpr Row kFlooded[] = { { 11.36, 0 }, { 11.51, 10 }, { 11.66, 20 }, { 11.81, 30 }, { 11.96, 40 },
    { 12.10, 50 }, { 12.24, 60 }, { 12.37, 70 }, { 12.50, 80 }, { 12.62, 90 }, { 12.73, 100 } };
// Concorde's table for its Lifeline AGM batteries.
constexpr Row kAgm[] = { { 10.50, 0 }, { 11.75, 25 }, { 12.20, 50 }, { 12.55, 75 }, { 12.80, 100 } };
// The common 12 V LiFePO4 table; its flat middle makes the figure a rough one.
constexpr Row kLifepo4[] = { { 10.0, 0 }, { 12.0, 10 }, { 12.8, 20 }, { 13.0, 30 }, { 13.2, 40 },
    { 13.3, 70 }, { 13.4, 90 }, { 13.6, 99 }, { 14.6, 100 } };

std::span<const Row> tableOf(BatteryKind kind)
{
    switch (kind) {
    case BatteryKind::agm:
        return kAgm;
    case BatteryKind::lifepo4:
        return kLifepo4;
    case BatteryKind::flooded:
        break;
    }
    return kFlooded;
}

} // namespace

double chargePercent(BatteryKind kind, double volts, int scale)
{
    if (std::isnan(volts))
        return volts;
    const std::span<const Row> table = tableOf(kind);
    const double per12 = volts / scale;
    if (per12 <= table.front().volts)
        return 0;
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (per12 < table[i].volts) {
            const Row& a = table[i - 1];
            const Row& b = table[i];
            return a.percent + (per12 - a.volts) / (b.volts - a.volts) * (b.percent - a.percent);
        }
    }
    return 100;
}

double emptyRestingVolts(BatteryKind kind)
{
    return tableOf(kind).front().volts;
}

} // namespace tarnwick
