#pragma once

#include "analysis/BatteryEvent.h"
#include "analysis/Thresholds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick {

/// A spell of readings on one side of a threshold, with hysteresis: it ends only once the
/// volts stay back past the threshold by a margin for kSpellHoldMs, or once no reading has
/// been on its side for kSpellQuietMs. Its end is then the first reading off its side after
/// its last one on it, so spells a few minutes apart are one. A low or flat spell neither
/// ends nor runs out while the battery charges: volts on charge say nothing of its own. One
/// after which the volts come back to its recovery line, off charge and not lifted by a
/// charge's surface charge, was a load's sag on a battery that is not low (volts at rest are
/// at most the battery's own), and is none, unless the volts stayed short of the margin for
/// kSagLongestMs. So is one after which the volts rest off its side and within the margin of
/// that line, off charge, for kSpellQuietMs (a lead-acid battery's volts creep back for an
/// hour or more once a load stops), unless they were on its side for kSagLongestMs on end, or
/// on its side for as long as a spell must last while within the margin either side of it:
/// the battery itself resting there. And so is one that begins right after an engine start
/// and runs into a charge (the engine idling with its loads above the alternator's output),
/// unless the volts stayed short of the margin for kSagLongestMs.
class Spell {
public:
    /// below: a spell of readings under `threshold` (low, flat), else at or above it; one
    /// whose readings on its side fill less than `onShare` of its time is none.
    Spell(
        EventKind kind, bool below, double threshold, double margin, double longEnoughMs, double onShare = 0)
        : kind_(kind)
        , below_(below)
        , threshold_(threshold)
        , margin_(margin)
        , defaultBack_(below ? threshold + margin : threshold - margin)
        , back_(defaultBack_)
        , longEnoughMs_(longEnoughMs)
        , onShare_(onShare)
    {
    }

    bool open() const { return open_; }
    /// For the open spell of readings at or above its threshold: back only below `volts` too
    /// (unless NaN).
    void backOnlyBelow(double volts)
    {
        if (volts < back_)
            back_ = volts;
    }
    bool on(double v) const { return below_ ? v < threshold_ : v >= threshold_; }
    /// The open spell began right after an engine start: if a charge follows it, it was the
    /// engine idling with its loads above what the alternator gives, not the battery's charge.
    void afterEngineStart() { afterStart_ = true; }
    /// For a spell below its threshold: the line a load's sag comes back to.
    void recoveredAt(double volts) { recovered_ = volts; }

    /// For a spell below its threshold: takes reading (t, v) as take() does, `charged` for a
    /// charge that leaves a surface charge behind.
    void takeBelow(double t, double v, bool charging, bool charged, std::vector<BatteryEvent>& events)
    {
        // The volts on their way up into a charge, and its surface charge after, show no
        // recovery.
        if (open_ && charged && !on(v)) {
            lifted_ = true;
            highestOff_ = -1e300;
        }
        take(t, v, charging, 1e300, events);
    }

    /// Takes reading (t, v), `charging` or not; `fullAt` the volts counted within a charge.
    /// Ends the spell into `events` when it is over.
    void take(double t, double v, bool charging, double fullAt, std::vector<BatteryEvent>& events)
    {
        if (open_ && previousFull_)
            fullMs_ += t - previous_;
        if (open_ && previousOn_)
            onMs_ += t - previous_;
        previous_ = t;
        previousFull_ = v >= fullAt;
        previousOn_ = on(v);
        if (!(below_ ? v < defaultBack_ : v >= defaultBack_))
            downSince_ = kNotYet;
        else if (downSince_ == kNotYet)
            downSince_ = t;
        if (open_ && downSince_ != kNotYet && t - downSince_ >= kSagLongestMs)
            sustained_ = true;
        if (below_)
            trackOnSide(t, v);
        if (previousOn_) {
            if (!open_) {
                open_ = true;
                sustained_ = false;
                sustainedOn_ = false;
                start_ = t;
                extreme_ = v;
                fullMs_ = 0;
                onMs_ = 0;
            }
            extreme_ = below_ ? std::min(extreme_, v) : std::max(extreme_, v);
            last_ = t;
            highestOff_ = -1e300;
            lifted_ = false;
            afterOn_ = kNotYet;
            backSince_ = kNotYet;
            return;
        }
        if (!open_)
            return;
        if (afterOn_ == kNotYet)
            afterOn_ = t;
        if (below_ && charging) {
            backSince_ = kNotYet;
            chargedAt_ = t;
            return;
        }
        if (!lifted_)
            highestOff_ = std::max(highestOff_, v);
        const bool back = below_ ? v >= back_ : v < back_;
        if (!back)
            backSince_ = kNotYet;
        else if (backSince_ == kNotYet)
            backSince_ = t;
        if (backSince_ != kNotYet && t - backSince_ >= kSpellHoldMs)
            end(events, false);
        else if (t - std::max(afterOn_, chargedAt_) >= kSpellQuietMs)
            end(events, true);
    }

    /// A gap or the log's end: the spell ends where it stands.
    void cut(std::vector<BatteryEvent>& events)
    {
        if (open_)
            end(events, false);
    }

private:
    static constexpr double kNotYet = -1e300;

    // How long the readings of a spell below its threshold have been on its side: on end,
    // and near the threshold.
    void trackOnSide(double t, double v)
    {
        if (!previousOn_)
            onSince_ = kNotYet;
        else if (onSince_ == kNotYet)
            onSince_ = t;
        // Time on its side while the volts stay within the margin either side of the
        // threshold: noise lifting a reading across it now and then does not end that.
        if (std::abs(v - threshold_) >= margin_) {
            nearMs_ = 0;
            nearLast_ = kNotYet;
        } else {
            if (nearLast_ != kNotYet && nearOn_)
                nearMs_ += t - nearLast_;
            nearLast_ = t;
            nearOn_ = previousOn_;
        }
        if (open_ && ((onSince_ != kNotYet && t - onSince_ >= kSagLongestMs) || nearMs_ >= longEnoughMs_))
            sustainedOn_ = true;
    }

    // `rested`: the volts stayed off its side, off charge, for kSpellQuietMs.
    void end(std::vector<BatteryEvent>& events, bool rested)
    {
        open_ = false;
        const bool afterStart = afterStart_;
        afterStart_ = false;
        back_ = defaultBack_;
        previousFull_ = false;
        previousOn_ = false;
        const double end = afterOn_ != kNotYet ? afterOn_ : last_;
        if (end - start_ < longEnoughMs_ || onMs_ < onShare_ * (end - start_)
            || (highestOff_ >= recovered_ && !sustained_)
            || (rested && highestOff_ >= recovered_ - margin_ && !lifted_ && !sustainedOn_)
            || (afterStart && lifted_ && !sustained_))
            return;
        BatteryEvent event { kind_, start_, end };
        if (below_) {
            event.lowest = extreme_;
        } else {
            event.highest = extreme_;
            if (kind_ == EventKind::charge)
                event.fullMs = fullMs_;
        }
        events.push_back(event);
    }

    EventKind kind_;
    bool below_;
    double threshold_;
    double margin_;
    double defaultBack_;
    double back_;
    double longEnoughMs_;
    bool open_ = false;
    double start_ = 0;
    double last_ = 0; // its last reading on its side
    double afterOn_ = kNotYet; // the first reading off its side since then
    double backSince_ = kNotYet; // the first of the readings since then back past the margin
    double chargedAt_ = kNotYet; // the last reading on charge
    double recovered_ = 1e300;
    double highestOff_ = -1e300; // the highest reading off charge since its last on its side
    double downSince_ = kNotYet; // the first of the readings since short of the margin
    bool sustained_ = false;
    double onSince_ = kNotYet; // the first of the readings on its side since
    double nearMs_ = 0; // on its side, within the margin of the threshold since it was last further
    double nearLast_ = kNotYet;
    bool nearOn_ = false;
    // On its side for kSagLongestMs on end, or within the margin as long as a spell must last.
    bool sustainedOn_ = false;
    bool lifted_ = false; // charged since then: a surface charge lifts the volts for hours
    bool afterStart_ = false;
    double extreme_ = 0;
    double fullMs_ = 0;
    double onShare_;
    double onMs_ = 0; // time from a reading on its side to the next
    double previous_ = 0;
    bool previousFull_ = false;
    bool previousOn_ = false;
};

} // namespace tarnwick
