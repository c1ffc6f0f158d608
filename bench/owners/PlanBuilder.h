#pragma once

#include "owners/Plan.h"
#include "owners/Random.h"

namespace tarnwick::owners {

/// The weather the battery sits in: a mean, a swing between night and afternoon, and a
/// drift from day to day.
struct Weather {
    double meanCelsius = 10;
    double dailySwing = 5;
    double driftPerDay = 2;
};

/// An engine, its starter and its charging system.
struct Engine {
    double inrushAmps = 450;
    double crankAmps = 190;
    double crankS = 0.9; ///< a warm engine's cranking, before it fires
    double alternatorAmps = 110;
    double idleShare = 0.55; ///< of its current the alternator gives at idle
    double setVolts = 14.4; ///< per 12 V
    double cabinAmps = 18; ///< fans, lights, electronics while running
    bool smartAlternator = false;
    bool stopStart = false;
    double failedTryChance = 0; ///< a cold morning's chance of weak tries before it fires
};

/// Builds a month's plan from a day's doings: drives, chargers, sun, loads.
class PlanBuilder {
public:
    PlanBuilder(
        int days, int intervalS, const BatterySpec& battery, const Weather& weather, std::uint64_t seed);

    Random& random() { return random_; }
    Plan& plan() { return plan_; }
    Plan take();

    static constexpr long kDay = 86'400;
    /// 0 Monday ... 6 Sunday.
    int weekday(int day) const { return (day + 0) % 7; }
    double celsiusAt(long second) const
    {
        return plan_.celsius[static_cast<std::size_t>(clampSecond(second))];
    }

    void load(long from, long to, double amps);
    /// A load that runs `onS` out of every `periodS` between `from` and `to`.
    void cycling(long from, long to, double amps, long onS, long periodS);
    /// Tries of the starter from `at`, then the engine runs to `to` (seconds); returns the
    /// second the engine stops, or `at` when it never started.
    long drive(long at, long to, const Engine& engine, int failedTries = -1, bool givesUp = false);
    void charger(long from, long to, double amps);
    /// A day of sun: the panel's current peaks at `peakAmps` around 13:00, clouds cut it.
    void sun(int day, double peakAmps, double cloudiness);
    void overVoltage(long from, long to, double setVolts);
    void glitch(long second, PlannedGlitch::Kind kind, int readings = 1);
    void missingDay(int day)
    {
        if (day < plan_.days)
            plan_.missingDays.push_back(day);
    }

private:
    long clampSecond(long second) const
    {
        return second < 0 ? 0 : (second >= plan_.seconds ? plan_.seconds - 1 : second);
    }
    /// Returns the first second after the try.
    long crank(long at, const Engine& engine, double seconds, bool fires);
    void runEngine(long from, long to, const Engine& engine);

    Random random_;
    Plan plan_;
};

/// The plan's clock, in seconds from the month's first midnight.
inline constexpr long kDay = PlanBuilder::kDay;
inline constexpr long kHour = 3600;
inline constexpr long kMinute = 60;
/// The second at `hour` (a fraction of an hour allowed) of `day`.
inline long at(int day, double hour)
{
    return day * kDay + static_cast<long>(hour * kHour);
}

} // namespace tarnwick::owners
