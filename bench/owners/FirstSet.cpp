// Seven owners: everyday batteries in cars, a truck, banks and a boat.
#include "owners/Owners.h"
#include "owners/PlanBuilder.h"

namespace tarnwick::owners {
namespace {

// Commutes on weekdays, errands at the weekend; twice a week an engine stop on the way
// (a drop-off, a fuel stop).
Plan dailyCar(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 60, 1, 1, 0.80, 0.002 };
    PlanBuilder b(days, 1, battery, { 4, 4, 2 }, seed);
    Random& r = b.random();
    Engine car; // an older car: its alternator gives little at idle
    car.alternatorAmps = 90;
    car.idleShare = 0.45;
    b.load(0, days * kDay, 0.03);
    for (int day = 0; day < days; ++day) {
        if (b.weekday(day) < 5) {
            long leave = at(day, 7.5) + r.whole(-900, 900);
            long end = leave + r.whole(18, 35) * kMinute;
            if (r.chance(0.3)) {
                const long stop = leave + r.whole(6, 12) * kMinute;
                b.drive(leave, stop, car);
                leave = stop + r.whole(2, 6) * kMinute;
            }
            b.drive(leave, end, car);
            const long back = at(day, 17.25) + r.whole(-1200, 1200);
            b.drive(back, back + r.whole(20, 40) * kMinute, car);
            if (r.chance(0.35)) { // an errand in the evening, now and then late
                const long out = at(day, 19.5) + r.whole(0, 3 * 3600);
                b.drive(out, out + r.whole(8, 20) * kMinute, car);
            }
        } else {
            for (int trip = 0; trip < r.whole(1, 2); ++trip) {
                const long out = at(day, 10 + 4 * trip) + r.whole(0, 7200);
                b.drive(out, out + r.whole(10, 40) * kMinute, car);
            }
        }
    }
    return b.take();
}

// Working days of delivery legs with the engine off at each drop; a parking heater warms
// the cab before the morning start.
Plan truck24(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 2, 180, 1, 1, 0.85, 0.002 };
    PlanBuilder b(days, 1, battery, { 6, 4, 2 }, seed);
    Random& r = b.random();
    Engine truck;
    truck.inrushAmps = 1400;
    truck.crankAmps = 600;
    truck.crankS = 1.2;
    truck.alternatorAmps = 80;
    truck.setVolts = 14.2;
    truck.cabinAmps = 12;
    b.load(0, days * kDay, 0.06);
    for (int day = 0; day < days; ++day) {
        if (b.weekday(day) >= 5)
            continue;
        long now = at(day, 5.5) + r.whole(-600, 600);
        b.load(now - 40 * kMinute, now - 37 * kMinute, 10); // the heater's glow plug
        b.load(now - 37 * kMinute, now, 3);
        for (int leg = 0; leg < r.whole(4, 6); ++leg) {
            now = b.drive(now, now + r.whole(35, 110) * kMinute, truck);
            now += r.whole(10, 35) * kMinute;
        }
    }
    return b.take();
}

// An electric utility vehicle's bank: driven in bursts through the day, plugged into its
// charger each evening (long in bulk from a deep discharge), left alone on Sundays.
Plan bank48(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 4, 200, 1, 1, 0.9, 0.003 };
    PlanBuilder b(days, 10, battery, { 12, 5, 2 }, seed);
    Random& r = b.random();
    b.plan().charger = { 14.6, 13.4, 4 * kHour, 1.5, false, 12.6, -0.018, 0.03 };
    b.load(0, days * kDay, 0.05);
    for (int day = 0; day < days; ++day) {
        if (b.weekday(day) == 6)
            continue;
        long now = at(day, 8) + r.whole(-1200, 1200);
        const long stop = at(day, 16) + r.whole(-1800, 1800);
        while (now < stop) {
            const long burst = r.whole(3, 20) * kMinute;
            for (long s = now; s < now + burst; s += 20)
                b.load(s, s + 20, r.between(20, 90)); // pulling, hills, stops
            now += burst + r.whole(10, 60) * kMinute;
        }
        const long plug = stop + r.whole(10, 60) * kMinute;
        const long unplug = b.weekday(day) == 5 ? at(day + 1, 9) : at(day + 1, 7.25) + r.whole(-600, 600);
        b.charger(plug, unplug, 25);
    }
    return b.take();
}

// A camper's LiFePO4 house battery: solar by day, a fridge that never stops cycling, lights
// and a heater at night, coffee on the inverter, a charger off the engine on travel days.
Plan camperLifepo4(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::lifepo4, 1, 200, 1, 1, 0.7, 0.0005 };
    PlanBuilder b(days, 5, battery, { 12, 7, 2 }, seed);
    Random& r = b.random();
    b.plan().solar = { 14.2, 13.5, 1 * kHour, 4, false, 13.0, 0, 0.02 };
    b.plan().charger = { 14.2, 13.6, 1 * kHour, 4, false, 13.0, 0, 0.03 };
    b.cycling(0, days * kDay, 4.5, 12 * kMinute, 35 * kMinute);
    b.load(0, days * kDay, 0.4);
    for (int day = 0; day < days; ++day) {
        if (day % 4 == 2) {
            const long go = at(day, 10) + r.whole(0, 3600);
            b.charger(go, go + r.whole(90, 240) * kMinute, 25);
        }
        b.sun(day, 20, r.between(0.1, 0.8));
        const long coffee = at(day, 7.75) + r.whole(-1200, 1200);
        b.load(coffee, coffee + r.whole(3, 6) * kMinute, 80);
        b.load(at(day, 19) + r.whole(-900, 900), at(day, 23) + r.whole(-900, 900), 3);
        if (b.celsiusAt(at(day, 22)) < 10) {
            const long heat = at(day, 22) + r.whole(0, 1800);
            b.load(heat, heat + 3 * kMinute, 10);
            b.load(heat + 3 * kMinute, at(day + 1, 6.5), 1.5);
        }
        for (int pump = 0; pump < r.whole(4, 10); ++pump) {
            const long when = at(day, r.between(7, 22));
            b.load(when, when + r.whole(15, 60), 6);
        }
    }
    return b.take();
}

// Out on two weekends, left on its mooring between: a bilge pump now and then, a small drain.
Plan boat(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 100, 1, 1, 0.9, 0.003 };
    PlanBuilder b(days, 2, battery, { 9, 4, 2 }, seed);
    Random& r = b.random();
    Engine engine;
    engine.inrushAmps = 650; // a diesel
    engine.crankAmps = 280;
    engine.alternatorAmps = 55;
    engine.cabinAmps = 6;
    b.load(0, days * kDay, 0.025);
    for (int day = 0; day < days; ++day) {
        const bool out = day == 5 || day == 6 || day == 26 || day == 27;
        if (out) {
            long now = at(day, 9.5) + r.whole(0, 3600);
            for (int leg = 0; leg < r.whole(2, 3); ++leg) {
                now = b.drive(now, now + r.whole(40, 150) * kMinute, engine);
                b.load(now, now + r.whole(30, 90) * kMinute, 2); // radio, lights at anchor
                now += r.whole(30, 120) * kMinute;
            }
        }
        for (long pump = at(day, r.between(0, 6)); pump < (day + 1) * kDay; pump += r.whole(3, 8) * kHour)
            b.load(pump, pump + r.whole(25, 60), 4);
    }
    b.missingDay(15); // the card was out to be read
    return b.take();
}

// A cabin's 24 V bank on solar, an inverter always on, a generator on grey days.
Plan offGrid(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 2, 400, 1, 1, 0.75, 0.002 };
    PlanBuilder b(days, 60, battery, { 8, 5, 3 }, seed);
    Random& r = b.random();
    b.plan().solar = { 14.6, 13.5, 2 * kHour, 1.5, false, 12.6, -0.018, 0.02 };
    b.plan().charger = { 14.6, 13.5, 3 * kHour, 1.5, false, 12.6, -0.018, 0.04 };
    b.load(0, days * kDay, 1.2);
    b.cycling(0, days * kDay, 3, 15 * kMinute, 40 * kMinute);
    for (int day = 0; day < days; ++day) {
        const double cloud = r.between(0.1, 0.95);
        b.sun(day, 45, cloud);
        b.load(at(day, 17.5) + r.whole(-1800, 1800), at(day, 22.5) + r.whole(-1800, 1800), 8);
        for (int pump = 0; pump < 3; ++pump) {
            const long when = at(day, 7 + 5 * pump) + r.whole(0, 3600);
            b.load(when, when + r.whole(3, 8) * kMinute, 25);
        }
        if (r.chance(0.3)) {
            const long wash = at(day, 10) + r.whole(0, 4 * 3600);
            b.load(wash, wash + kHour, 35);
        }
        if (cloud > 0.7) {
            const long generator = at(day, 18) + r.whole(0, 3600);
            b.charger(generator, generator + r.whole(2, 4) * kHour, 60);
        }
    }
    return b.take();
}

// A car whose battery is worn out: little capacity, high resistance, a cell that shorts late
// in the month; weak tries on cold mornings, short trips that never fill it.
Plan failingBattery(std::uint64_t seed, int days)
{
    BatterySpec battery { Chemistry::flooded, 1, 60, 3.0, 0.45, 0.65, 0.02, 24 };
    PlanBuilder b(days, 1, battery, { 2, 4, 2 }, seed);
    Random& r = b.random();
    Engine car;
    car.failedTryChance = 0.45;
    b.load(0, days * kDay, 0.05);
    for (int day = 0; day < days; ++day) {
        if (day == 25) {
            // It will not go: tries, gives up, charges it, goes.
            b.drive(at(day, 7.6), at(day, 7.6), car, 4, true);
            b.charger(at(day, 8.5), at(day, 15), 6);
            b.drive(at(day, 15.5), at(day, 15.9), car);
            continue;
        }
        const int trips = b.weekday(day) < 5 ? 2 : 1;
        for (int trip = 0; trip < trips; ++trip) {
            const long out = at(day, trip == 0 ? 8 : 16.5) + r.whole(-1800, 1800);
            b.drive(out, out + r.whole(8, 18) * kMinute, car);
        }
    }
    return b.take();
}

} // namespace

void addFirstSet(std::vector<Owner>& owners)
{
    owners.push_back({ "daily-car", 1, "12 V flooded car, commutes and errands, engine stops", dailyCar });
    owners.push_back({ "truck-24v", 1, "24 V truck, delivery legs, parking heater", truck24 });
    owners.push_back({ "bank-48v", 1, "48 V flooded bank, used by day, charger each night", bank48 });
    owners.push_back({ "camper-lifepo4", 1, "12 V LiFePO4 camper, solar, fridge, inverter", camperLifepo4 });
    owners.push_back({ "boat", 1, "12 V flooded boat, two weekends out, left between", boat });
    owners.push_back({ "off-grid", 1, "24 V flooded off-grid bank, solar, generator", offGrid });
    owners.push_back({ "failing-battery", 1, "12 V car with a worn battery, failed starts", failingBattery });
}

} // namespace tarnwick::owners
