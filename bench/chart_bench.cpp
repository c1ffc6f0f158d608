// End-to-end chart builds of generated logs: read, convert, fill the template, write, and
// the readings as columns for the window. Arguments: readings, threads (0: every core).
#include "base/FileIo.h"
#include "chart/CreateHighChart.h"
#include "chart/LineList.h"
#include "chart/ProgramPaths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A log as the logger writes it: a header, then one reading every ten seconds with a
// slow daily swing and a short dip now and then.
std::string writeLog(const fs::path& path, long readings)
{
    tarnwick::OutputFile out(path.string());
    out.write("Date Time,Volts\r\n");
    char line[64];
    for (long i = 0; i < readings; ++i) {
        const long t = i * 10;
        const long day = 1 + (t / 86400) % 28, month = 1 + (t / (86400 * 28)) % 12,
                   year = 2020 + t / (86400 * 336);
        const long centivolts = 1250 + (i % 8640) / 72 - ((i % 5000) < 6 ? 180 : 0);
        const int size = std::snprintf(line, sizeof line, "%02ld/%02ld/%04ld %02ld:%02ld:%02ld,%ld.%02ld\r\n",
            day, month, year, t / 3600 % 24, t / 60 % 60, t % 60, centivolts / 100, centivolts % 100);
        out.write(line, static_cast<std::size_t>(size));
    }
    out.close();
    return path.string();
}

// Peak resident memory in bytes since the last reset (Linux), else of the whole process.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

void BM_CreateHighChart(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "js");
    const std::string log = writeLog(folder / "LOG0001.CSV", state.range(0));
    const std::string programFolder = folder.string();

    tarnwick::ChartBuild build;
    build.threads = static_cast<unsigned>(state.range(1));
    resetPeakMemory();
    const double before = peakMemoryBytes(); // what the process holds already
    for (auto _ : state) {
        const auto chart = tarnwick::CreateHighChart(programFolder, log, {}, build);
        benchmark::DoNotOptimize(chart.fast.get());
    }
    const double peak = peakMemoryBytes();

    const double logBytes = static_cast<double>(fs::file_size(log));
    const double pageBytes = static_cast<double>(fs::file_size(tarnwick::chartPagePath(programFolder)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * logBytes));
    state.counters["log_MB"] = logBytes / 1e6;
    state.counters["page_MB"] = pageBytes / 1e6;
    state.counters["peak_rss_MB"] = peak / 1e6;
    // What the build itself adds to the process, against the log's size.
    state.counters["growth_per_log"] = (peak - before) / logBytes;
    fs::remove_all(folder);
}

BENCHMARK(BM_CreateHighChart)
    ->ArgNames({ "readings", "threads" })
    ->ArgsProduct({ { 100'000, 1'000'000, 10'000'000 }, { 1, 0 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The line cursor alone over a log in memory (the conversion's first pass).
void BM_LineCursor(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string text = tarnwick::readWholeFile(writeLog(folder / "LOG0001.CSV", state.range(0)));
    fs::remove_all(folder);
    for (auto _ : state) {
        tarnwick::LineCursor cursor(text);
        std::string_view line;
        std::size_t lines = 0;
        while (cursor.next(line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_LineCursor)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
