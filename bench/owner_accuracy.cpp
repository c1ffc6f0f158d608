// How well the battery analysis answers on owners' months with known truth: engine starts,
// spells, resting voltages, over-voltage and glitches, per owner and per set. Figures only.
#include "analysis/AnalyseBattery.h"
#include "owners/Card.h"
#include "owners/Owners.h"
#include "owners/Scoring.h"
#include "owners/Simulator.h"
#include "readings/ReadLogs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tarnwick::owners;

constexpr const char* kUsage
    = R"(Usage: owner_accuracy [--seed N] [--seeds COUNT] [--set 1|2] [--owner NAME] [--battery KIND]
       owner_accuracy [--seed N] --card NAME DIR
       owner_accuracy --list

Plays each owner's month, analyses its card's logs as tarnwick-chart --events --days does and
prints how the answers compare with what really happened. Each owner's log is analysed as its
own battery (flooded, agm or lifepo4, where the analysis knows the name, else lead-acid);
--battery KIND analyses every log as KIND instead. --seeds COUNT plays COUNT months of each owner
(seeds N, N+1, ...) and pools their figures. --card writes NAME's month into DIR as the
logger's card (LOG0001.CSV ... one log a day) with truth.txt beside it.
)";

std::uint64_t ownerSeed(std::uint64_t seed, const std::string& name)
{
    std::uint64_t h = seed * 0x100000001B3ULL + 0xCBF29CE484222325ULL;
    for (const char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    return h;
}

// The analysis' own name for the chemistry where it has one, else lead-acid.
tarnwick::BatteryKind analysisKind(Chemistry chemistry)
{
    return tarnwick::batteryKindNamed(chemistryName(chemistry))
        .value_or(*tarnwick::batteryKindNamed(chemistry == Chemistry::lifepo4 ? "lifepo4" : "lead-acid"));
}

// The card's logs one after the other in one file, as the window's Add makes js/New.csv,
// read back by the chart's own reader.
tarnwick::BatteryReport analyseCard(const OwnerLog& log, tarnwick::BatteryKind kind, const std::string& name)
{
    const std::string file = "owner-" + std::to_string(::getpid()) + "-" + name + ".csv";
    const std::string path = (std::filesystem::temp_directory_path() / file).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const DayLog& day : cardLogs(log))
            out.write(day.text.data(), static_cast<std::streamsize>(day.text.size()));
        if (!out)
            throw std::runtime_error("Cannot write " + path);
    }
    tarnwick::BatteryReport report;
    try {
        tarnwick::ReadingOptions options;
        options.leaveOut = true;
        report = tarnwick::analyseBattery(tarnwick::readLogs({ path }, options), kind);
    } catch (...) {
        std::filesystem::remove(path);
        throw;
    }
    std::filesystem::remove(path);
    return report;
}

std::string ratio(int part, int whole)
{
    return whole == 0 ? "-" : std::to_string(part) + "/" + std::to_string(whole);
}
// Found of planted; "-/planted" while the analysis has no name for the kind.
std::string named(bool known, int part, int whole)
{
    return known ? ratio(part, whole) : (whole == 0 ? "-" : "-/" + std::to_string(whole));
}
std::string fraction(int part, int whole)
{
    if (whole == 0)
        return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(part) / whole);
    return text;
}
std::string volts(double v)
{
    if (std::isnan(v))
        return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}
double median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}
double worst(const std::vector<double>& values)
{
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

constexpr const char* kRowFormat = "%-18s %-9s %4s %9s %5s %6s %5s %6s  %15s %16s  %6s %6s %4s %4s  %7s %6s "
                                   "%6s %6s %5s\n";

// "extra/missed/stray of planted": "3/0/1 of 12".
std::string spells(const SpellScore& s)
{
    if (s.spells == 0 && s.stray == 0)
        return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d of %d", s.extra, s.missed, s.stray, s.spells);
    return text;
}
std::string over(bool named, const OwnerScore& s)
{
    if (!named)
        return s.overPlanted ? "-/" + std::to_string(s.overPlanted) : "-";
    char text[48];
    std::snprintf(
        text, sizeof text, s.overStray > 0 ? "%d/%d+%d" : "%d/%d", s.overFound, s.overPlanted, s.overStray);
    return text;
}

struct Named {
    std::string owner;
    OwnerScore score;
};

void printRow(const std::string& owner, const std::string& kind, const std::string& interval,
    const OwnerScore& s, bool failedNamed, bool overNamed, bool glitchNamed)
{
    std::printf(kRowFormat, owner.c_str(), kind.c_str(), interval.c_str(),
        ratio(s.startsFound, s.startsPlanted).c_str(), fraction(s.startsTrue, s.startsFound).c_str(),
        fraction(s.startsRecalled, s.startsPlanted).c_str(),
        s.startsFound == 0 ? "-" : std::to_string(s.startsMisrated).c_str(),
        named(failedNamed, s.failedFound, s.failedPlanted).c_str(), spells(s.low).c_str(),
        spells(s.charge).c_str(), volts(worst(s.restingErrors)).c_str(),
        volts(median(s.restingErrors)).c_str(), std::to_string(s.restingWithoutRest).c_str(),
        std::to_string(s.restingMissed).c_str(), over(overNamed, s).c_str(),
        std::to_string(s.glitchAsStart).c_str(), std::to_string(s.glitchAsLowest).c_str(),
        named(glitchNamed, s.glitchFound, s.glitches).c_str(),
        ratio(s.missingDaysShown, s.missingDays).c_str());
}

// Every count of a score, pooled by summing; the resting errors are gathered whole.
constexpr int OwnerScore::*kCounts[] = { &OwnerScore::startsPlanted, &OwnerScore::startsFound,
    &OwnerScore::startsTrue, &OwnerScore::startsRecalled, &OwnerScore::startsMisrated,
    &OwnerScore::failedPlanted, &OwnerScore::failedFound, &OwnerScore::restingWithoutRest,
    &OwnerScore::restingMissed, &OwnerScore::overPlanted, &OwnerScore::overFound, &OwnerScore::overStray,
    &OwnerScore::glitches, &OwnerScore::glitchAsStart, &OwnerScore::glitchAsLowest, &OwnerScore::glitchFound,
    &OwnerScore::missingDays, &OwnerScore::missingDaysShown };
constexpr SpellScore OwnerScore::*kSpells[] = { &OwnerScore::low, &OwnerScore::charge };
constexpr int SpellScore::*kSpellCounts[]
    = { &SpellScore::spells, &SpellScore::extra, &SpellScore::missed, &SpellScore::stray };

OwnerScore pooled(const std::vector<Named>& scores)
{
    OwnerScore sum;
    for (const Named& n : scores) {
        const OwnerScore& s = n.score;
        for (int OwnerScore::*count : kCounts)
            sum.*count += s.*count;
        for (SpellScore OwnerScore::*spell : kSpells) {
            for (int SpellScore::*count : kSpellCounts)
                (sum.*spell).*count += (s.*spell).*count;
        }
        sum.restingErrors.insert(sum.restingErrors.end(), s.restingErrors.begin(), s.restingErrors.end());
    }
    return sum;
}

// The owner doing worst by `figure` (higher is worse), and its figure.
template<typename Figure> void printWorst(const char* what, const std::vector<Named>& scores, Figure figure)
{
    const Named* worstOwner = nullptr;
    double worstValue = -INFINITY;
    for (const Named& n : scores) {
        const double value = figure(n.score);
        if (!std::isnan(value) && value > worstValue) {
            worstValue = value;
            worstOwner = &n;
        }
    }
    if (!worstOwner || worstValue == 0)
        std::printf("  worst %-34s none\n", what);
    else
        std::printf("  worst %-34s %s (%g)\n", what, worstOwner->owner.c_str(), std::abs(worstValue));
}

void printSet(int set, const std::vector<Named>& scores, bool failedNamed, bool overNamed, bool glitchNamed)
{
    const OwnerScore sum = pooled(scores);
    printRow("set " + std::to_string(set) + " (all)", "", "", sum, failedNamed, overNamed, glitchNamed);
    auto part = [](int a, int b) { return b == 0 ? NAN : static_cast<double>(a) / b; };
    printWorst(
        "start precision", scores, [&](const OwnerScore& s) { return -part(s.startsTrue, s.startsFound); });
    printWorst("start recall (lowest)", scores,
        [&](const OwnerScore& s) { return -part(s.startsRecalled, s.startsPlanted); });
    printWorst("starts rated wrong", scores, [](const OwnerScore& s) { return double(s.startsMisrated); });
    printWorst("low/flat extra pieces", scores, [](const OwnerScore& s) { return double(s.low.extra); });
    printWorst("low/flat missed", scores, [](const OwnerScore& s) { return double(s.low.missed); });
    printWorst("charge extra pieces", scores, [](const OwnerScore& s) { return double(s.charge.extra); });
    printWorst("charge missed", scores, [](const OwnerScore& s) { return double(s.charge.missed); });
    printWorst(
        "resting error, V per 12 V", scores, [](const OwnerScore& s) { return worst(s.restingErrors); });
    printWorst("resting median error", scores, [](const OwnerScore& s) { return median(s.restingErrors); });
    printWorst("resting given without a rest", scores,
        [](const OwnerScore& s) { return double(s.restingWithoutRest); });
    if (overNamed)
        printWorst("over-voltage found (lowest share)", scores,
            [&](const OwnerScore& s) { return -part(s.overFound, s.overPlanted); });
    printWorst("glitches as starts", scores, [](const OwnerScore& s) { return double(s.glitchAsStart); });
    printWorst("glitches as lowest", scores, [](const OwnerScore& s) { return double(s.glitchAsLowest); });
}

// One owner's months, for `seeds` seeds from `seed` on, pooled.
struct OwnerRun {
    const Owner* owner;
    std::string kind;
    std::string interval;
    OwnerScore score;
    bool failedNamed = false;
    bool overNamed = false;
    bool glitchNamed = false;
};

void runOwner(OwnerRun& run, std::uint64_t seed, int seeds, std::optional<tarnwick::BatteryKind> battery)
{
    std::vector<Named> months;
    for (int k = 0; k < seeds; ++k) {
        const std::uint64_t ownerSeedK = ownerSeed(seed + static_cast<std::uint64_t>(k), run.owner->name);
        const Plan plan = run.owner->plan(ownerSeedK, kMonthDays);
        const OwnerLog log = simulate(plan, ownerSeedK + 1);
        const tarnwick::BatteryKind kind = battery.value_or(analysisKind(plan.battery.chemistry));
        const tarnwick::BatteryReport report = analyseCard(
            log, kind, run.owner->name + "-" + std::to_string(seed + static_cast<std::uint64_t>(k)));
        months.push_back({ run.owner->name, scoreOwner(log, report) });
        run.failedNamed = run.failedNamed || months.back().score.failedNamed;
        run.overNamed = run.overNamed || months.back().score.overNamed;
        run.glitchNamed = run.glitchNamed || months.back().score.glitchNamed;
        run.kind = tarnwick::batteryKindName(kind);
        run.interval = std::to_string(plan.intervalS) + "s";
    }
    run.score = pooled(months);
}

int runTable(std::uint64_t seed, int seeds, int onlySet, const std::string& onlyOwner,
    std::optional<tarnwick::BatteryKind> battery)
{
    std::vector<OwnerRun> runs;
    for (const Owner& owner : owners()) {
        if ((!onlySet || owner.set == onlySet) && (onlyOwner.empty() || owner.name == onlyOwner))
            runs.push_back({ &owner, "", "", {} });
    }
    // A few owners at a time: a month of 1 s readings takes a few hundred MB on its way.
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    std::exception_ptr failure;
    std::mutex failureMutex;
    for (unsigned w = 0; w < std::min<std::size_t>(4, runs.size()); ++w) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < runs.size();) {
                try {
                    runOwner(runs[i], seed, seeds, battery);
                } catch (...) {
                    const std::lock_guard lock(failureMutex);
                    failure = std::current_exception();
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    if (failure)
        std::rethrow_exception(failure);

    std::printf(kRowFormat, "owner", "battery", "step", "starts", "prec", "recall", "rated", "failed",
        "low, flat", "charge", "rest", "rest", "no", "rest", "over", "glitch", "glitch", "glitch", "empty");
    std::printf(kRowFormat, "", "", "", "fnd/plt", "", "", "wrong", "fnd/plt", "ext/mis/str", "ext/mis/str",
        "worst", "median", "rest", "lost", "fnd/plt", "start", "lowest", "found", "days");
    std::vector<std::vector<Named>> sets(3);
    bool failedNamed = false;
    bool overNamed = false;
    bool glitchNamed = false;
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OwnerRun& run : runs) {
        failedNamed = failedNamed || run.failedNamed;
        overNamed = overNamed || run.overNamed;
        glitchNamed = glitchNamed || run.glitchNamed;
        sets[static_cast<std::size_t>(run.owner->set)].push_back({ run.owner->name, run.score });
        rows.emplace_back(run.kind, run.interval);
    }
    std::size_t row = 0;
    for (int set = 1; set <= 2; ++set) {
        for (const Named& n : sets[static_cast<std::size_t>(set)]) {
            printRow(
                n.owner, rows[row].first, rows[row].second, n.score, failedNamed, overNamed, glitchNamed);
            ++row;
        }
        if (!sets[static_cast<std::size_t>(set)].empty())
            printSet(set, sets[static_cast<std::size_t>(set)], failedNamed, overNamed, glitchNamed);
    }
    std::printf(
        "\nstarts      found/planted (planted with a reading in them); precision and recall within %g s\n"
        "rated wrong rated weak though the cranking held %.1f V per 12 V, or healthy below %.1f V\n"
        "failed      starts of several tries told as failed, of those planted\n"
        "low, flat / charge  pieces beyond one found in a planted spell / planted spells nothing was\n"
        "            found in / found spells in no planted one (low where the charge was not low)\n"
        "rest        the days' resting voltage against the true open-circuit voltage, V per 12 V;\n"
        "            no rest: given on a day that never truly rested; rest lost: a day that did, without "
        "one\n"
        "over        over-voltage found/planted, +found where none was\n"
        "glitch      glitches taken for a start, for a day's lowest, found as glitches\n"
        "empty days  days without a log given a row\n"
        "-           nothing to count, or a kind the analysis does not report (-/planted)\n",
        kStartToleranceMs / 1000, kLoadTestVolts + kRatingMargin, kLoadTestVolts - kRatingMargin);
    return 0;
}

int writeOwnerCard(std::uint64_t seed, const std::string& name, const std::string& folder)
{
    for (const Owner& owner : owners()) {
        if (owner.name != name)
            continue;
        const Plan plan = owner.plan(ownerSeed(seed, owner.name), kMonthDays);
        const OwnerLog log = simulate(plan, ownerSeed(seed, owner.name) + 1);
        const std::vector<std::string> paths = writeCard(log, folder);
        std::printf("%zu logs in %s (battery %s): %s\n", paths.size(), folder.c_str(),
            std::string(chemistryName(plan.battery.chemistry)).c_str(), owner.about.c_str());
        return 0;
    }
    std::fprintf(stderr, "owner_accuracy: no owner %s (--list names them)\n", name.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t seed = 1;
    int seeds = 1;
    int onlySet = 0;
    std::string onlyOwner;
    std::string cardOwner;
    std::string cardFolder;
    std::optional<tarnwick::BatteryKind> battery;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            seed = std::stoull(argv[++i]);
        } else if (arg == "--seeds" && i + 1 < argc) {
            seeds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--set" && i + 1 < argc) {
            onlySet = std::atoi(argv[++i]);
        } else if (arg == "--owner" && i + 1 < argc) {
            onlyOwner = argv[++i];
        } else if (arg == "--battery" && i + 1 < argc) {
            battery = tarnwick::batteryKindNamed(argv[++i]);
            if (!battery) {
                std::fprintf(stderr, "owner_accuracy: the analysis knows no battery kind %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--card" && i + 2 < argc) {
            cardOwner = argv[++i];
            cardFolder = argv[++i];
        } else if (arg == "--list") {
            for (const Owner& owner : owners())
                std::printf("%-16s set %d  %s\n", owner.name.c_str(), owner.set, owner.about.c_str());
            return 0;
        } else {
            std::fputs(kUsage, arg == "--help" ? stdout : stderr);
            return arg == "--help" ? 0 : 2;
        }
    }
    try {
        return cardOwner.empty() ? runTable(seed, seeds, onlySet, onlyOwner, battery)
                                 : writeOwnerCard(seed, cardOwner, cardFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "owner_accuracy: %s\n", e.what());
        return 1;
    }
}
