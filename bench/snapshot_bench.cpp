// Encoding a chart picture of the designed window size, 890 x 528, to PNG and to JPEG.
#include "ChartPicture.h"
#include "snapshot/JpegWriter.h"
#include "snapshot/PngWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string benchFile(const char* extension)
{
    return (
        std::filesystem::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()) + extension))
        .string();
}

template<void (*Write)(const tarnwick::Bitmap&, const std::string&)>
void encode(benchmark::State& state, const tarnwick::Bitmap& bitmap, const char* extension)
{
    const std::string path = benchFile(extension);
    for (auto _ : state)
        Write(bitmap, path);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["pixels/s"] = benchmark::Counter(
        double(bitmap.width) * bitmap.height, benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove(path);
}

const tarnwick::Bitmap& chart()
{
    static const tarnwick::Bitmap bitmap = tarnwick::test::chartPicture(890, 528);
    return bitmap;
}

const tarnwick::Bitmap& noise()
{
    static const tarnwick::Bitmap bitmap = tarnwick::test::noisePicture(890, 528);
    return bitmap;
}

void ChartPng(benchmark::State& state)
{
    encode<tarnwick::writePng>(state, chart(), ".png");
}
void ChartJpeg(benchmark::State& state)
{
    encode<tarnwick::writeJpeg>(state, chart(), ".jpg");
}
// The worst case for both encoders: every sample random.
void NoisePng(benchmark::State& state)
{
    encode<tarnwick::writePng>(state, noise(), ".png");
}
void NoiseJpeg(benchmark::State& state)
{
    encode<tarnwick::writeJpeg>(state, noise(), ".jpg");
}

BENCHMARK(ChartPng)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(NoisePng)->Unit(benchmark::kMillisecond);
BENCHMARK(NoiseJpeg)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
