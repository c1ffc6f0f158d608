// The battery report of a generated card, end to end as tarnwick-chart --report writes it:
// the median time of a few runs of tarnwick-report, the file's size and its pages. With
// --compare, a second card of the same days (another logger's, its volts a little lower) is
// compared with the first, as tarnwick-chart --report LOG --compare LOG2 reports them.
//
//   report_bench DAYS [RUNS] [--compare]
#include "base/FileIo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A day a second, from 01/01/2024: a morning and an evening engine start each followed by
// an hour's charge, a low spell each afternoon, and every fourth day an hour's gap.
void writeCard(const std::string& path, int days, int offsetCentivolts = 0)
{
    tarnwick::OutputFile out(path);
    static constexpr int kDaysIn[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    int day = 1, month = 1, year = 2024;
    char line[64];
    std::uint32_t noise = 12345;
    for (int d = 0; d < days; ++d) {
        for (int second = 0; second < 86'400; ++second) {
            if (d % 4 == 3 && second >= 2 * 3600 && second < 3 * 3600)
                continue;
            noise = noise * 1103515245u + 12345u;
            int centivolts = 1262 + static_cast<int>((noise >> 16) % 3);
            for (int start : { 7 * 3600, 18 * 3600 }) {
                if (second >= start && second < start + 3)
                    centivolts = 980 - (second - start) * 20 - (d % 5 == 0 ? 60 : 0);
                else if (second >= start + 3 && second < start + 3603)
                    centivolts = 1420;
            }
            if (second >= 14 * 3600 && second < 14 * 3600 + 1200)
                centivolts = 1170;
            centivolts -= offsetCentivolts;
            const int size
                = std::snprintf(line, sizeof line, "%02d/%02d/%04d %02d:%02d:%02d,%d.%02d\r\n", day, month,
                    year, second / 3600, second / 60 % 60, second % 60, centivolts / 100, centivolts % 100);
            out.write(line, static_cast<std::size_t>(size));
        }
        if (++day > kDaysIn[month - 1] + (month == 2 && year % 4 != 0 ? -1 : 0)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    out.close();
}

double runReport(
    const std::string& tool, const std::string& pdf, const std::string& log, const std::string& compared)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (compared.empty())
            ::execl(tool.c_str(), tool.c_str(), "--report", pdf.c_str(), log.c_str(),
                static_cast<char*>(nullptr));
        else
            ::execl(tool.c_str(), tool.c_str(), "--report", pdf.c_str(), log.c_str(), "--compare",
                compared.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "report_bench: %s failed\n", tool.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const bool compare = argc > 1 && std::string(argv[argc - 1]) == "--compare";
    if (compare)
        --argc;
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_bench DAYS [RUNS] [--compare]\n");
        return 2;
    }
    const int days = std::atoi(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const auto folder
        = std::filesystem::temp_directory_path() / ("tarnwick-report-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "LOG0001.CSV").string();
    const std::string pdf = (folder / "report.pdf").string();
    writeCard(log, days);
    const std::string compared = compare ? (folder / "LOG0002.CSV").string() : std::string();
    if (compare)
        writeCard(compared, days, 15);
    const std::string tool
        = (std::filesystem::path(TARNWICK_CHART_TOOL).parent_path() / "tarnwick-chart").string();

    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i)
        seconds.push_back(runReport(tool, pdf, log, compared));
    std::sort(seconds.begin(), seconds.end());
    const auto logBytes = std::filesystem::file_size(log);
    const auto pdfBytes = std::filesystem::file_size(pdf);
    const std::string pages = "pdfinfo '" + pdf + "' | grep '^Pages' >&2";
    std::printf("report of %d days%s (%.1f MB log): median %.2f s over %d runs (%.2f-%.2f s), PDF %.2f MB\n",
        days, compare ? " compared with another card of them" : "", static_cast<double>(logBytes) / 1e6,
        seconds[seconds.size() / 2], runs, seconds.front(), seconds.back(),
        static_cast<double>(pdfBytes) / 1e6);
    std::fflush(stdout);
    if (std::system(pages.c_str()) != 0)
        std::fprintf(stderr, "(no pdfinfo)\n");
    std::filesystem::remove_all(folder);
    return 0;
}
