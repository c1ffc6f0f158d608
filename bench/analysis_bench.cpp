// The battery analysis over a month-like log of one-second readings, as the window runs it
// after the chart is shown.
#include "analysis/AnalyseBattery.h"
#include "analysis/KindFit.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

// Solar charging by day, an engine start and an evening load, small noise.
tarnwick::ReadingColumns readings(std::size_t n)
{
    tarnwick::ReadingColumns c;
    c.times.resize(n);
    c.volts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t second = i % 86'400;
        double v = 12.55 + 0.01 * static_cast<double>((i * 7919) % 11);
        if (second >= 28'800 && second < 28'803)
            v = 9.4;
        else if (second >= 36'000 && second < 54'000)
            v = 13.6 + (second >= 40'000 && second < 44'000 ? 0.8 : 0.0);
        else if (second >= 72'000 && second < 76'000)
            v = 11.8;
        c.times[i] = 1.7e12 + 1000.0 * static_cast<double>(i);
        c.volts[i] = v;
    }
    return c;
}

void analyse(benchmark::State& state)
{
    const tarnwick::Readings columns(readings(static_cast<std::size_t>(state.range(0))));
    const auto threads = static_cast<unsigned>(state.range(1));
    std::size_t events = 0;
    for (auto _ : state) {
        const tarnwick::BatteryReport report
            = tarnwick::analyseBattery(columns, tarnwick::BatteryKind::flooded, threads);
        events = report.events.size();
        benchmark::DoNotOptimize(report.days.data());
    }
    state.counters["events"] = static_cast<double>(events);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The pass that asks whether the readings fit the battery kind, alone: its share of the above.
void kindFitPass(benchmark::State& state)
{
    const tarnwick::ReadingColumns columns = readings(static_cast<std::size_t>(state.range(0)));
    const auto threads = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        const tarnwick::KindFit fit
            = tarnwick::kindFit(columns.volts, tarnwick::BatteryKind::lifepo4, 1, threads);
        benchmark::DoNotOptimize(fit.fits);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both passes over the same logs and threads; threads 0: one per core, as the window runs it.
void readingsAndThreads(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "readings", "threads" })
        ->Args({ 1'000'000, 0 })
        ->Args({ 10'000'000, 0 })
        ->Args({ 10'000'000, 1 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

BENCHMARK(analyse)->Apply(readingsAndThreads);
BENCHMARK(kindFitPass)->Apply(readingsAndThreads);

BENCHMARK_MAIN();
