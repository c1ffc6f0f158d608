// Nine owners whose batteries live harder lives: maintainers, relays, stop-start, a BMS,
// failing charging systems and a card that writes glitches.
#include "owners/Owners.h"
#include "owners/PlanBuilder.h"

#include <functional>

namespace tarnwick::owners {
namespace {

// To work and back on weekdays, an errand or two at the weekend; `onDrive` hears of each drive.
void commute(
    PlanBuilder& b, const std::function<Engine(int)>& engineOn,
    const std::function<void(long, long)>& onDrive = [](long, long) {})
{
    Random& r = b.random();
    for (int day = 0; day < b.plan().days; ++day) {
        const Engine engine = engineOn(day);
        std::vector<std::pair<long, long>> drives;
        if (b.weekday(day) < 5) {
            const long leave = at(day, 7.5) + r.whole(-900, 900);
            drives.emplace_back(leave, leave + r.whole(20, 40) * kMinute);
            const long back = at(day, 17.25) + r.whole(-1200, 1200);
            drives.emplace_back(back, back + r.whole(20, 45) * kMinute);
        } else {
            const long out = at(day, 11) + r.whole(0, 3 * 3600);
            drives.emplace_back(out, out + r.whole(15, 60) * kMinute);
        }
        for (const auto& [from, to] : drives) {
            const long end = b.drive(from, to, engine);
            onDrive(from, end);
        }
    }
}

// A small AGM on a trickle charger whenever the bike is in the garage; out at the weekend.
Plan motorbike(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::agm, 1, 10, 0.4, 1, 0.9, 0.001 };
    PlanBuilder b(days, 1, battery, { 8, 5, 2 }, seed);
    Random& r = b.random();
    b.plan().charger = { 14.4, 13.6, 2 * kHour, 0.5, false, 12.6, -0.018, 0.03 };
    b.plan().alternatorRipple = 0.15; // a shunt regulator on a single-phase alternator
    Engine bike;
    bike.inrushAmps = 150;
    bike.crankAmps = 80;
    bike.alternatorAmps = 22;
    bike.idleShare = 0.5;
    bike.setVolts = 14.3;
    bike.cabinAmps = 5;
    long plugged = 0;
    for (int day = 0; day < days; ++day) {
        const bool ride = b.weekday(day) >= 5 || r.chance(0.2);
        if (!ride)
            continue;
        long out = at(day, 10) + r.whole(0, 4 * 3600);
        b.charger(plugged, out - r.whole(2, 15) * kMinute, 1.0);
        for (int leg = 0; leg < r.whole(1, 2); ++leg) {
            out = b.drive(out, out + r.whole(30, 120) * kMinute, bike);
            out += r.whole(20, 90) * kMinute;
        }
        plugged = out + r.whole(5, 60) * kMinute;
    }
    b.charger(plugged, days * kDay, 1.0);
    b.load(0, days * kDay, 0.005);
    return b.take();
}

// Laid up for the winter on a maintainer that charges, switches off, and starts again once the
// battery has sunk; started twice in the month and run in the drive.
Plan classicCar(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 50, 1.2, 0.9, 0.85, 0.004 };
    PlanBuilder b(days, 2, battery, { 3, 4, 2 }, seed);
    Random& r = b.random();
    b.plan().charger = { 14.4, 13.6, 3 * kHour, 0.6, true, 12.55, -0.018, 0.04 };
    Engine classic;
    classic.inrushAmps = 500;
    classic.crankAmps = 200;
    classic.crankS = 2.5; // a carburettor and a choke
    classic.failedTryChance = 0.6;
    classic.alternatorAmps = 35;
    classic.idleShare = 0.6;
    classic.setVolts = 14.2;
    classic.cabinAmps = 3;
    b.load(0, days * kDay, 0.02); // the clock
    long plugged = 0;
    for (const int day : { 6, 20 }) {
        const long start = at(day, 11) + r.whole(0, 3 * 3600);
        b.charger(plugged, start - r.whole(5, 30) * kMinute, 2.0);
        // Laid up a fortnight, with the choke out: a few tries before it catches.
        const long end
            = b.drive(start, start + r.whole(15, 25) * kMinute, classic, static_cast<int>(r.whole(1, 3)));
        plugged = end + r.whole(10, 120) * kMinute;
    }
    b.charger(plugged, days * kDay, 2.0);
    return b.take();
}

// A delivery van: a dozen and more stops a day with the engine off or idling, a relay that
// joins the flat leisure battery whenever the engine runs, and chatters at idle.
Plan van(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 90, 1, 1, 0.8, 0.002 };
    PlanBuilder b(days, 1, battery, { 5, 4, 2 }, seed);
    Random& r = b.random();
    b.plan().hasRelay = true;
    Engine engine;
    engine.alternatorAmps = 120;
    engine.idleShare = 0.5;
    engine.cabinAmps = 25;
    b.load(0, days * kDay, 0.04);
    for (int day = 0; day < days; ++day) {
        if (b.weekday(day) >= 5)
            continue;
        long now = at(day, 7) + r.whole(-900, 900);
        const long home = at(day, 17) + r.whole(-1800, 1800);
        while (now < home) {
            now = b.drive(now, now + r.whole(6, 30) * kMinute, engine);
            now += r.whole(3, 12) * kMinute; // the engine off at the door
        }
        if (r.chance(0.1))
            b.glitch(at(day, r.between(0, 24)), PlannedGlitch::zero);
    }
    return b.take();
}

// Two drivers share the car: a day shift and a night shift of fares, waits at the rank with
// the engine off, or idling with the heater on when it is cold.
Plan taxi(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 70, 1, 1, 0.8, 0.002 };
    PlanBuilder b(days, 1, battery, { 6, 4, 2 }, seed);
    Random& r = b.random();
    Engine car;
    car.alternatorAmps = 120;
    b.load(0, days * kDay, 0.04);
    for (int day = 0; day < days; ++day) {
        for (const double shift : { 6.0, 17.0 }) {
            if (b.weekday(day) == 6 && shift < 12)
                continue;
            long now = at(day, shift) + r.whole(-1200, 1200);
            const long end = now + r.whole(9, 10) * kHour;
            while (now < end) {
                const bool idleAtRank = b.celsiusAt(now) < 4 && r.chance(0.6);
                const long fare = r.whole(8, 30) * kMinute;
                const long wait = r.whole(5, 35) * kMinute;
                now = b.drive(now, now + fare + (idleAtRank ? wait : 0), car) + (idleAtRank ? 0 : wait);
            }
        }
        if (r.chance(0.1))
            b.glitch(at(day, r.between(0, 24)), PlannedGlitch::cutShort);
    }
    return b.take();
}

// A city car with an AGM battery, stop-start and a smart alternator that charges mostly when
// coasting: restarts dip little from a strong battery.
Plan stopStart(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::agm, 1, 70, 1, 1, 0.8, 0.0015 };
    PlanBuilder b(days, 1, battery, { 8, 4, 2 }, seed);
    Engine car;
    car.smartAlternator = true;
    car.stopStart = true;
    car.alternatorAmps = 150;
    car.cabinAmps = 20;
    b.load(0, days * kDay, 0.04);
    commute(b, [&](int) { return car; });
    return b.take();
}

// A garden shed's small LiFePO4 on a 100 W panel; on cold evenings a heater pad drains it
// until the BMS cuts off, and the logger with it, until the sun comes back.
Plan shed(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::lifepo4, 1, 50, 1, 1, 0.6, 0.0005 };
    battery.bms = true;
    PlanBuilder b(days, 60, battery, { 4, 5, 3 }, seed);
    Random& r = b.random();
    b.plan().solar = { 14.2, 13.5, 1 * kHour, 1, false, 13.0, 0, 0.02 };
    b.load(0, days * kDay, 0.05);
    for (int day = 0; day < days; ++day) {
        b.sun(day, 7, r.between(0.2, 0.9));
        if (r.chance(0.5))
            b.load(at(day, 17) + r.whole(0, 3600), at(day, 21) + r.whole(0, 3600), 2); // lights, a radio
        if (b.celsiusAt(at(day, 18)) < 5)
            b.load(at(day, 18) + r.whole(0, 1800), at(day, 22.5) + r.whole(0, 1800), 8); // the heater pad
    }
    return b.take();
}

// An alternator losing its diodes: less current week by week, then less voltage, and ripple.
Plan dyingAlternator(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 60, 1, 1, 0.85, 0.002 };
    PlanBuilder b(days, 1, battery, { 6, 4, 2 }, seed);
    b.load(0, days * kDay, 0.03);
    Plan& plan = b.plan();
    commute(
        b,
        [days](int day) {
            Engine car;
            car.alternatorAmps = 110 * (1 - 0.75 * day / days);
            car.setVolts = day < 15 ? 14.4 : 14.4 - 1.1 * (day - 15) / 15.0;
            return car;
        },
        [&](long from, long to) {
            const double extra = 0.45 * static_cast<double>(from) / plan.seconds;
            for (long s = from; s < to && s < plan.seconds; ++s)
                plan.rippleBoost[static_cast<std::size_t>(s)] = static_cast<float>(extra);
        });
    return b.take();
}

// A regulator that sticks now and then on a longer drive, the field full on: over-voltage for
// minutes, until it frees itself.
Plan stickingRegulator(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 60, 1, 1, 0.85, 0.002 };
    PlanBuilder b(days, 1, battery, { 10, 5, 2 }, seed);
    Random& r = b.random();
    b.load(0, days * kDay, 0.03);
    commute(
        b, [](int) { return Engine {}; },
        [&](long from, long to) {
            if (to - from > 20 * kMinute && r.chance(0.4)) {
                const long stuck = from + r.whole(5, 15) * kMinute;
                b.overVoltage(stuck, std::min(to, stuck + r.whole(2, 12) * kMinute), r.between(15.2, 15.9));
            }
        });
    return b.take();
}

// A daily car whose card's writes go wrong: 0 V readings, values cut short, 30 V spikes (one
// for six minutes), readings a few volts off for one line, and days with no log at all.
Plan glitchingCard(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 60, 1, 1, 0.85, 0.002 };
    PlanBuilder b(days, 1, battery, { 7, 4, 2 }, seed);
    Random& r = b.random();
    b.load(0, days * kDay, 0.03);
    commute(b, [](int) { return Engine {}; });
    const PlannedGlitch::Kind kinds[]
        = { PlannedGlitch::zero, PlannedGlitch::cutShort, PlannedGlitch::spike, PlannedGlitch::drop };
    for (int g = 0; g < 24; ++g)
        b.glitch(r.whole(0, days * kDay - 1), kinds[g % 4]);
    b.glitch(at(17, 20.75), PlannedGlitch::spike, 360);
    b.missingDay(9);
    b.missingDay(22);
    return b.take();
}

} // namespace

void addSecondSet(std::vector<Owner>& owners)
{
    owners.push_back({ "motorbike", 2, "12 V AGM motorbike on a trickle charger, weekend rides", motorbike });
    owners.push_back({ "classic-car", 2, "12 V flooded classic car on a winter maintainer", classicCar });
    owners.push_back({ "van-relay", 2, "12 V delivery van, engine stops, split-charge relay", van });
    owners.push_back({ "taxi", 2, "12 V taxi, two shifts, waits at the rank", taxi });
    owners.push_back({ "stop-start", 2, "12 V AGM stop-start car, smart alternator", stopStart });
    owners.push_back({ "shed-lifepo4", 2, "12 V LiFePO4 shed on solar, heater, BMS cut-off", shed });
    owners.push_back(
        { "dying-alternator", 2, "12 V car whose alternator fails over the month", dyingAlternator });
    owners.push_back(
        { "sticking-regulator", 2, "12 V car whose regulator sticks: over-voltage", stickingRegulator });
    owners.push_back(
        { "glitching-card", 2, "12 V car whose card writes glitches, missing days", glitchingCard });
}

} // namespace tarnwick::owners
