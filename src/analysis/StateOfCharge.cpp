#include "analysis/StateOfCharge.h"

#include <cmath>
#include <iterator>

namespace tarnwick {

namespace {

struct Row {
    double volts;
    double percent;
};

// 10 % rows at 80 F; the last step is carried on down to 0 %.
constexpr Row kTable[] = { { 11.36, 0 }, { 11.51, 10 }, { 11.66, 20 }, { 11.81, 30 }, { 11.96, 40 },
    { 12.10, 50 }, { 12.24, 60 }, { 12.37, 70 }, { 12.50, 80 }, { 12.62, 90 }, { 12.73, 100 } };

} // namespace

double leadAcidChargePercent(double volts)
{
    if (std::isnan(volts))
        return volts;
    if (volts <= kTable[0].volts)
        return 0;
    for (std::size_t i = 1; i < std::size(kTable); ++i) {
        if (volts < kTable[i].volts) {
            const Row& a = kTable[i - 1];
            const Row& b = kTable[i];
            return a.percent + (volts - a.volts) / (b.volts - a.volts) * (b.percent - a.percent);
        }
    }
    return 100;
}

} // namespace tarnwick
