#include "analysis/ScanStart.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr double kMsPerDay = 86'400'000;
// Quiet for the rest time and what a crank found before it may reach into it: a check looks
// back two buckets and forward less than a crank's length.
constexpr double kQuietMs = kRestMs + 3 * 60'000;

double bucketOf(double t)
{
    return std::floor(t / kCrankBeforeMs) * kCrankBeforeMs;
}

class Cutter {
public:
    Cutter(std::span<const double> times, std::span<const double> volts, const Thresholds& th, double gapMs)
        : t_(times)
        , v_(volts)
        , th_(th)
        , gapMs_(gapMs)
    {
    }

    bool stretchStartsAt(std::size_t k) const { return k == 0 || t_[k] - t_[k - 1] > gapMs_; }

    // Nothing open as the pass comes to reading c (c > 0).
    bool quietBefore(std::size_t c) const
    {
        const double last = v_[c - 1];
        if (!std::isfinite(last) || last < th_.low || last >= th_.charge)
            return false;
        double lo = last, hi = last;
        for (std::size_t k = c; k-- > 0 && t_[k] >= t_[c] - kQuietMs;) {
            const double v = v_[k];
            if (!std::isfinite(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (hi - lo >= th_.crankDrop)
                return false;
        }
        return true;
    }

    ScanStart startAt(std::size_t c) const
    {
        ScanStart s;
        s.index = c;
        // The stretch's start, or a reading far enough back that no crank check can tell.
        std::size_t k = c;
        while (k > 0 && t_[c] - t_[k] < kCrankBeforeMs && !stretchStartsAt(k))
            --k;
        s.stretchStart = k;
        s.stretchStartTime = t_[k];
        // The last charging reading or stretch start within the rest time.
        for (std::size_t r = c; r-- > 0 && t_[r] > t_[c] - kRestMs;) {
            if ((std::isfinite(v_[r]) && v_[r] >= th_.charge) || stretchStartsAt(r)) {
                s.restSince = t_[r];
                break;
            }
        }
        // The bucket of the last reading (it has volts). A day starts a bucket of its own, so
        // the one before that is not looked at again.
        const double bucket = bucketOf(t_[c - 1]);
        s.bucketEnd = bucket + kCrankBeforeMs;
        for (std::size_t b = c; b > 0 && t_[b - 1] >= bucket; --b) {
            if (std::isfinite(v_[b - 1]))
                s.bucketMax = std::max(s.bucketMax, v_[b - 1]);
        }
        return s;
    }

private:
    std::span<const double> t_;
    std::span<const double> v_;
    const Thresholds th_;
    const double gapMs_;
};

} // namespace

std::vector<ScanStart> scanStarts(std::span<const double> times, std::span<const double> volts,
    const Thresholds& thresholds, double gapMs, unsigned parts)
{
    std::vector<ScanStart> starts { ScanStart {} };
    const std::size_t n = times.size();
    if (parts < 2 || n < 2)
        return starts;
    const Cutter cutter(times, volts, thresholds, gapMs);
    for (unsigned part = 1; part < parts; ++part) {
        const std::size_t target = n * part / parts;
        const std::size_t next = n * (part + 1) / parts;
        // Midnight after the target, then the next ones, until the next part's target.
        double midnight = (std::floor(times[target] / kMsPerDay) + 1) * kMsPerDay;
        for (;;) {
            const auto at = std::lower_bound(times.begin(), times.end(), midnight);
            const auto c = static_cast<std::size_t>(at - times.begin());
            if (c >= next || c >= n)
                break;
            if (c > starts.back().index && cutter.quietBefore(c)) {
                starts.push_back(cutter.startAt(c));
                break;
            }
            midnight = (std::floor(times[c] / kMsPerDay) + 1) * kMsPerDay;
        }
    }
    return starts;
}

} // namespace tarnwick
