#include "analysis/BatteryScan.h"

#include "analysis/RestTracker.h"
#include "analysis/Spell.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

bool BatteryScan::glitchAt(std::size_t k) const
{
    const double v = v_[k];
    const auto possible = [&](double x) { return x >= th_.glitchBelow && x <= th_.glitchAbove; };
    if (!possible(v))
        return true;
    // Its neighbours: the readings beside it that could be the battery's, close by.
    std::size_t b = k, a = k;
    while (b > 0 && t_[k] - t_[b - 1] <= gapMs_ && !possible(v_[b - 1]) && k - b < 3)
        --b;
    while (a + 1 < v_.size() && t_[a + 1] - t_[k] <= gapMs_ && !possible(v_[a + 1]) && a - k < 3)
        ++a;
    if (b == 0 || a + 1 >= v_.size() || t_[k] - t_[b - 1] > gapMs_ || t_[a + 1] - t_[k] > gapMs_)
        return false;
    const double before = v_[b - 1], after = v_[a + 1];
    const double apart = std::abs(before - after);
    if (!(apart <= th_.glitchJump / 3))
        return false;
    const double up = v - std::max(before, after);
    const double down = std::min(before, after) - v;
    // Below charging neighbours it is a glitch down to where a rested battery may be; deeper
    // it may be an engine started with a charger on. Below neighbours that agree, with the
    // volts after it as they were before for the length of a start (which drains the battery,
    // or an alternator lifts it), it is one too.
    if (up >= th_.glitchJump
        || (down >= th_.glitchJump && std::min(before, after) >= th_.charge && v >= th_.low - th_.crankBack))
        return true;
    if (!(down >= th_.crankShallow && apart <= th_.glitchTwins))
        return false;
    for (std::size_t j = a + 1; j < v_.size() && t_[j] - t_[k] <= kCrankLongestMs; ++j) {
        if (possible(v_[j]) && std::abs(v_[j] - before) > th_.glitchTwins)
            return false;
    }
    return true;
}

bool BatteryScan::usable(std::size_t k) const
{
    return std::isfinite(v_[k]) && !glitchAt(k);
}

void BatteryScan::run(const ScanStart& start, std::size_t end)
{
    const double* const times = t_.data();
    const double* const volts = v_.data();
    const std::size_t n = end;
    const Thresholds th = th_;
    const double gapMs = gapMs_;
    const bool cranks = report_.cranksLookedFor;
    std::vector<BatteryEvent>& events = report_.events;
    const std::size_t firstEvent = events.size();
    const std::size_t firstDay = report_.days.size();

    Spell low(EventKind::low, true, th.low, th.spellMargin, kLowMs);
    Spell flat(EventKind::flat, true, th.flat, th.spellMargin, kFlatMs);
    // Back above the line once the load stops, off charge: the load pulled the volts down, not
    // the battery's charge. Volts at rest after a load are at most the battery's own, which
    // only fell while it was drawn on, so it was above the line all along; back above where
    // an empty battery rests, it was not flat.
    low.recoveredAt(th.low + th.spellMargin);
    flat.recoveredAt(th.flatRecovered);
    Spell charge(EventKind::charge, false, th.charge, th.chargeMargin, kChargeMs);
    // Volts that stay high, not a charger's setting that noise lifts across the line now and then.
    // An alternator's regulator is judged on the over-voltage mark, a charger (no engine
    // running) on what its setting may reach in the cold.
    Spell over(EventKind::overvoltage, false, th.overVoltage, th.spellMargin, kOverMs, 0.5);
    Spell chargerOver(EventKind::overvoltage, false, th.chargerOver, th.spellMargin, kOverMs, 0.5);
    bool engineRuns = false;
    RestTracker rest(th.restBand);
    std::size_t stretchStart = start.replayFrom;
    double stretchStartTime = 0;
    DaySummary day { 0 };
    double dayEnd = -kInfinity, sum = 0;
    double bucketEnd = -kInfinity, bucketMax = -kInfinity, previousMax = -kInfinity;
    std::size_t crankResume = start.replayFrom;
    double crankUntil = -kInfinity;
    BatteryEvent glitch { EventKind::glitch, 0, 0 };
    std::size_t glitches = 0;

    const auto endGlitch = [&] {
        if (glitch.count > 0)
            events.push_back(glitch);
        glitch.count = 0;
    };
    // A gap or the log's end: what is open ends at its last reading.
    const auto cut = [&] {
        low.cut(events);
        flat.cut(events);
        charge.cut(events);
        over.cut(events);
        chargerOver.cut(events);
        engineRuns = false;
        endGlitch();
    };
    const auto finishDay = [&] {
        if (day.readings == 0)
            return;
        rest.finishDay(day);
        day.mean = sum / static_cast<double>(day.readings);
        report_.days.push_back(day);
        day.readings = 0;
    };

    for (std::size_t i = start.replayFrom; i < n; ++i) {
        const double t = times[i];
        if (i == start.replayFrom || t - times[i - 1] > gapMs) {
            if (i > start.replayFrom) {
                cut();
                events.push_back({ EventKind::gap, times[i - 1], t });
            } else if (i > 0 && t - times[i - 1] > gapMs) {
                events.push_back({ EventKind::gap, times[i - 1], t });
            }
            stretchStart = i;
            stretchStartTime = t;
            rest.reach(t, day);
            rest.startStretch(t);
        }
        const double v = volts[i];
        if (!std::isfinite(v))
            continue;
        if (v < th.glitchBelow || v > th.glitchAbove || std::abs(v - volts[i - (i > 0)]) >= th.crankShallow) {
            if (glitchAt(i)) {
                glitches += i >= start.index;
                if (glitch.count == 0) {
                    glitch.start = t;
                    glitch.lowest = v;
                    glitch.highest = v;
                }
                glitch.end = t;
                glitch.lowest = std::min(glitch.lowest, v);
                glitch.highest = std::max(glitch.highest, v);
                ++glitch.count;
                continue;
            }
        }
        endGlitch();

        rest.reach(t, day);
        // The day is kept aside while it fills; only a new day costs a division.
        if (!(t < dayEnd)) {
            finishDay();
            const double midnight = std::floor(t / kMsPerDay) * kMsPerDay;
            day = { midnight };
            day.lowest = kInfinity;
            day.highest = -kInfinity;
            dayEnd = midnight + kMsPerDay;
            sum = 0;
        }
        ++day.readings;
        sum += v;
        if (v < day.lowest) {
            day.lowest = v;
            day.lowestAt = t;
        }
        day.highest = std::max(day.highest, v);

        // The 30 s before a reading lie within its 30 s bucket and the one before, so
        // their maxima bound the median cheaply; only a reading that far below them costs
        // a median.
        if (!(t < bucketEnd)) {
            const double bucket = std::floor(t / kCrankBeforeMs) * kCrankBeforeMs;
            previousMax = bucket == bucketEnd ? bucketMax : -kInfinity;
            bucketMax = -kInfinity;
            bucketEnd = bucket + kCrankBeforeMs;
        }
        if (v <= std::max(previousMax, bucketMax) - th.crankShallow && cranks && i >= crankResume
            && t - stretchStartTime >= kCrankBeforeMs && t - times[i - 1] <= kCrankSpacingMs) {
            const CrankCheck check = checkCrank(stretchStart, i);
            crankResume = check.resume;
            if (check.found) {
                crankUntil = check.until;
                engineRuns = true;
            }
        }
        bucketMax = std::max(bucketMax, v);

        // A starter's load says nothing of the battery's charge.
        const bool cranking = t <= crankUntil;
        const bool charging = charge.open() || v >= th.charge || rest.rising();
        const bool charged = charge.open() || v >= th.charge;
        const auto takeBelow = [&](Spell& spell) {
            const bool opening = !spell.open();
            spell.takeBelow(t, v, charging, charged, events);
            if (opening && spell.open() && t - crankUntil <= kTriesMs)
                spell.afterEngineStart();
        };
        if ((low.open() || low.on(v)) && !cranking)
            takeBelow(low);
        if ((flat.open() || flat.on(v)) && !cranking)
            takeBelow(flat);
        if (charge.open() || charge.on(v)) {
            const bool opening = !charge.open();
            charge.take(t, v, false, th.full, events);
            // Sun or a charger, not an engine: under a cloud or between its stages the volts
            // stay above where they were before it.
            if (opening && t - crankUntil > kTriesMs)
                charge.backOnlyBelow(rest.lowOfLate() + 2 * th.restBand);
        }
        if (engineRuns && !charging && t - crankUntil > kTriesMs)
            engineRuns = false;
        Spell& overNow = engineRuns ? over : chargerOver;
        (engineRuns ? chargerOver : over).cut(events);
        if (overNow.open() || overNow.on(v))
            overNow.take(t, v, false, kInfinity, events);

        if (charging || cranking)
            rest.disturb(t);
        rest.take(t, v);
    }
    cut();
    if (day.readings > 0)
        rest.reach(kInfinity, day);
    finishDay();

    // What the replay before the start's index found belongs to the part before.
    if (start.index > start.replayFrom) {
        const double from = t_[start.index];
        const double fromDay = std::floor(from / kMsPerDay) * kMsPerDay;
        events.erase(std::remove_if(events.begin() + static_cast<std::ptrdiff_t>(firstEvent), events.end(),
                         [&](const BatteryEvent& e) { return e.end < from; }),
            events.end());
        report_.days.erase(std::remove_if(report_.days.begin() + static_cast<std::ptrdiff_t>(firstDay),
                               report_.days.end(), [&](const DaySummary& d) { return d.day < fromDay; }),
            report_.days.end());
    }
    report_.glitchReadings += glitches;
}

// Whether a crank starts at reading i of the stretch that begins at `stretchStart`: a fall by
// the crank drop from volts that were not charging, back up within kCrankLongestMs to near
// them or to charging.
BatteryScan::CrankCheck BatteryScan::checkCrank(std::size_t stretchStart, std::size_t i)
{
    const double t = t_[i], v = v_[i];
    const auto first = std::lower_bound(t_.begin() + static_cast<std::ptrdiff_t>(stretchStart),
        t_.begin() + static_cast<std::ptrdiff_t>(i), t - kCrankBeforeMs);
    before_.clear();
    for (auto k = static_cast<std::size_t>(first - t_.begin()); k < i; ++k) {
        if (usable(k))
            before_.push_back(v_[k]);
    }
    if (before_.empty())
        return { i, false, 0 };
    const auto middle = before_.begin() + static_cast<std::ptrdiff_t>((before_.size() - 1) / 2);
    std::nth_element(before_.begin(), middle, before_.end());
    double level = *middle;
    // The volts just before, where lower: an engine stopped a few seconds ago (stop-start)
    // is no longer charging the battery.
    std::size_t recent = 0;
    for (std::size_t k = i; k-- > stretchStart && t_[k] >= t - kCrankJustBeforeMs;) {
        if (usable(k))
            before_[recent++] = v_[k];
    }
    // Steady, but for a step up in the reading just before it (loads shed for a restart).
    const auto recentEnd = before_.begin() + static_cast<std::ptrdiff_t>(recent);
    const bool shed = recent >= 3 && before_[0] == *std::max_element(before_.begin(), recentEnd);
    const auto steadyFrom = before_.begin() + (shed ? 1 : 0);
    const bool steady = recent >= 2
        && *std::max_element(steadyFrom, recentEnd) - *std::min_element(before_.begin(), recentEnd)
            <= th_.crankShallow / 3;
    if (recent > 0) {
        const auto mid = before_.begin() + static_cast<std::ptrdiff_t>((recent - 1) / 2);
        std::nth_element(before_.begin(), mid, before_.begin() + static_cast<std::ptrdiff_t>(recent));
        level = std::min(level, *mid);
    }
    // A fall by the crank drop; or a shallower one from steady volts, which must then stay
    // shallow (an alternator's ripple is no start).
    const bool deep = v <= level - th_.crankDrop;
    const double limit = level - (deep ? th_.crankDrop : th_.crankShallow);
    if (v > limit || (!deep && !steady))
        return { i + 1, false, 0 };
    // A fall from charging is the engine stopping or a load on a running engine, unless it
    // goes deeper than a rested battery: an engine started with a charger on.
    const bool fromCharging = level >= th_.charge;

    // The dip runs to the first reading back above the limit that no other dip follows
    // within kCrankMergeMs. No crank is looked for inside it again.
    double lowest = v, second = kInfinity;
    std::size_t lastBelow = i, j = i + 1;
    const std::size_t n = t_.size();
    bool ended = false;
    for (; j < n; ++j) {
        if (t_[j] - t_[j - 1] > kCrankSpacingMs || t_[j] - t >= kCrankLongestMs)
            break;
        if (!usable(j))
            continue;
        if (v_[j] <= limit) {
            lastBelow = j;
            second = std::min(second, std::max(lowest, v_[j]));
            lowest = std::min(lowest, v_[j]);
            continue;
        }
        std::size_t k = j + 1;
        while (k < n && t_[k] - t_[lastBelow] < kCrankMergeMs && t_[k] - t_[k - 1] <= kCrankSpacingMs
            && !(usable(k) && v_[k] <= limit))
            ++k;
        if (k < n && t_[k] - t_[lastBelow] < kCrankMergeMs && t_[k] - t_[k - 1] <= kCrankSpacingMs) {
            j = k - 1; // the next dip: taken in the next round
            continue;
        }
        ended = true;
        break;
    }
    if (!ended || (fromCharging && lowest >= th_.low - th_.crankBack))
        return { i + 1, false, 0 };
    const double back = std::min(level - th_.crankBack, th_.charge);
    bool recovered = false;
    for (std::size_t k = j; k < n && t_[k] - t <= kCrankLongestMs && !recovered; ++k)
        recovered = usable(k) && v_[k] >= back;
    if (!deep && lowest <= level - th_.crankDrop)
        return { i + 1, false, 0 };
    // A worn battery comes back slowly between tries: a dip that another follows soon is a try.
    bool tried = false;
    for (std::size_t k = j; k < n && t_[k] - t_[j] <= kTriesMs && !recovered && !tried && deep; ++k)
        tried = usable(k) && v_[k] <= limit;
    if (!recovered && !tried)
        return { i + 1, false, 0 };
    // A shallow dip is a start only where the alternator follows it, and the volts stay up
    // (a failing alternator's ripple dips again and again).
    bool driven = deep;
    const double running = std::min(level + th_.crankBack, th_.charge);
    for (std::size_t k = j; k < n && t_[k] - t <= kCrankLongestMs && !driven; ++k)
        driven = usable(k) && v_[k] >= running;
    for (std::size_t k = j; k < n && t_[k] - t_[j] <= 2 * kCrankMergeMs && driven && !deep; ++k)
        driven = !(usable(k) && v_[k] <= limit);
    if (!driven)
        return { i + 1, false, 0 };

    BatteryEvent event { EventKind::crank, t, t_[j] };
    event.lowest = lowest;
    // A 1 s reading may catch the starter's first inrush: the cranking level is the lowest
    // that a second reading bears out.
    event.weak = (second < kInfinity ? second : lowest) < th_.crankWeak;
    // Charging before the next dip, if any, says the engine runs.
    double peak = v_[j];
    for (std::size_t k = j; k < n && t_[k] - t_[j] <= kTriesMs; ++k) {
        if (!usable(k))
            continue;
        peak = std::max(peak, v_[k]);
        if (v_[k] <= limit || v_[k] <= peak - th_.crankDrop)
            break;
        if (v_[k] >= th_.charge) {
            event.chargedAfter = true;
            break;
        }
    }
    report_.events.push_back(event);
    return { j, true, t_[j] };
}

void groupTries(std::vector<BatteryEvent>& events)
{
    std::vector<BatteryEvent> grouped;
    grouped.reserve(events.size());
    std::vector<const BatteryEvent*> run;
    const auto endRun = [&] {
        if (run.size() == 1) {
            grouped.push_back(*run.front());
        } else if (run.size() > 1) {
            const bool worked = run.back()->chargedAfter;
            const std::size_t tries = worked ? run.size() - 1 : run.size();
            BatteryEvent failed { EventKind::failed, run.front()->start, run[tries - 1]->end };
            failed.lowest = kInfinity;
            for (std::size_t r = 0; r < tries; ++r)
                failed.lowest = std::min(failed.lowest, run[r]->lowest);
            failed.count = static_cast<int>(tries);
            grouped.push_back(failed);
            if (worked)
                grouped.push_back(*run.back());
        }
        run.clear();
    };
    for (const BatteryEvent& event : events) {
        if (event.kind != EventKind::crank) {
            grouped.push_back(event);
            continue;
        }
        if (!run.empty() && (run.back()->chargedAfter || event.start - run.back()->end > kTriesMs))
            endRun();
        run.push_back(&event);
    }
    endRun();
    std::stable_sort(grouped.begin(), grouped.end(),
        [](const BatteryEvent& a, const BatteryEvent& b) { return a.start < b.start; });
    events = std::move(grouped);
}

} // namespace tarnwick
