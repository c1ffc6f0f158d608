// Many logs at once in the real window: the same readings as one log and as daily logs
// handed over together (as the command line hands them), side by side in one run; then the
// next day added to the chart of them all against that day opened alone. Prints medians of the
// time to the drawn chart, the window's longest stall and the memory peaks, the program's and
// the browser's apart. Figures only.
//
//   window_many_logs [runs] [days]          3 runs of 30 days by default
#include "BenchLog.h"
#include "ProcessMemory.h"
#include "WindowDriver.h"
#include "base/FileIo.h"
#include "platform/BrowserView.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::bench {
namespace {

constexpr long kDay = 86400;
constexpr int kTimeoutMs = 600000;

// Cuts the log of whole days at `path` into one log a day, each with the log's header.
QStringList dailyLogsOf(const std::string& path, const std::string& folder)
{
    const std::string text = readWholeFile(path);
    const std::size_t headerEnd = text.find('\n') + 1;
    const std::string_view header(text.data(), headerEnd);
    QStringList logs;
    std::size_t at = headerEnd;
    while (at < text.size()) {
        std::size_t end = at;
        for (long i = 0; i < kDay && end < text.size(); ++i)
            end = text.find('\n', end) + 1;
        char name[32];
        std::snprintf(name, sizeof name, "/LOG%04lld.CSV", static_cast<long long>(logs.size() + 1));
        OutputFile out(folder + name);
        out.write(header);
        out.write(std::string_view(text).substr(at, end - at));
        out.close();
        logs << QString::fromStdString(folder + name);
        at = end;
    }
    return logs;
}

struct Figures {
    std::vector<double> total, build, stall, allPss, growth, document, columns, drawnMark, signal, fileBytes;
    std::vector<double> ownPss, browserPss, ownAtAll, browserAtAll, allAt;
    void add(const Outcome& o)
    {
        if (o.page.columnsReadings > 0)
            fileBytes.push_back(o.page.columnsBytes / o.page.columnsReadings);
        document.push_back(o.page.start);
        columns.push_back(o.page.columns);
        drawnMark.push_back(o.page.drawn);
        signal.push_back(o.page.signal);
        total.push_back(o.total);
        build.push_back(o.build);
        stall.push_back(o.longestStall);
        allPss.push_back(o.peaks.allPss);
        ownPss.push_back(o.peaks.ownPss);
        browserPss.push_back(o.peaks.browserPss);
        ownAtAll.push_back(o.peaks.ownPssAtAll);
        browserAtAll.push_back(o.peaks.browserPssAtAll);
        allAt.push_back(o.peaks.allPssAt);
        growth.push_back(o.ownPeak - o.ownBefore);
    }
    void print(const char* what) const
    {
        std::printf(
            "  %-26s %6.2f s to drawn (build %.2f s), longest stall %.3f s; peaks: all processes %.0f MB "
            "PSS, the program %.0f MB above its RSS before\n",
            what, median(total), median(build), median(stall), median(allPss) / kMB, median(growth) / kMB);
        std::printf("  %-26s PSS peaks: program %.0f MB, browser %.0f MB; at the all-processes peak (%.2f s "
                    "in) program %.0f MB + browser %.0f MB\n",
            "", median(ownPss) / kMB, median(browserPss) / kMB, median(allAt), median(ownAtAll) / kMB,
            median(browserAtAll) / kMB);
        std::printf("  %-26s after the build: document %.3f s, columns in %.3f s, drawn mark %.3f s, "
                    "chartDrawn %.3f s\n",
            "", median(document), median(columns), median(drawnMark), median(signal));
        if (!fileBytes.empty())
            std::printf("  %-26s columns file of %.2f bytes a reading\n", "", median(fileBytes));
    }
};

int run(int runs, int days)
{
    QTemporaryDir card;
    const std::string whole = card.filePath("WHOLE.CSV").toStdString();
    writeLog(whole, days * kDay);
    const QStringList daily = dailyLogsOf(whole, card.path().toStdString());
    const std::string extra = card.filePath("EXTRA.CSV").toStdString();
    // The day after the last: an Add as a user makes it, of the card's next day.
    writeLog(extra, kDay, days);
    const QStringList extraLog { QString::fromStdString(extra) };

    MemorySampler sampler;
    Window window;
    TForm1& form = *window.form;
    Figures one, many, add, alone;
    for (int r = 0; r < runs; ++r) {
        settle(form, window.blankPage);
        const Outcome a
            = chartFromOutside(form, sampler, { QString::fromStdString(whole) }, false, kTimeoutMs);
        settle(form, window.blankPage);
        const Outcome b = chartFromOutside(form, sampler, daily, false, kTimeoutMs);
        const Outcome c = chartFromOutside(form, sampler, extraLog, true, kTimeoutMs);
        settle(form, window.blankPage);
        const Outcome d = chartFromOutside(form, sampler, extraLog, false, kTimeoutMs);
        for (const Outcome* o : { &a, &b, &c, &d }) {
            if (!o->drawn) {
                std::printf("run %d: not drawn\n", r + 1);
                printOutcome(*o);
                return 1;
            }
        }
        one.add(a);
        many.add(b);
        add.add(c);
        alone.add(d);
        std::printf("run %d: one log %.2f s, %d logs %.2f s, Add of a day %.2f s, that day alone %.2f s\n",
            r + 1, a.total, days, b.total, c.total, d.total);
    }
    std::printf(
        "\n%d days of one reading a second (%ld readings), %d runs; medians\n", days, days * kDay, runs);
    one.print("one log");
    many.print((std::to_string(days) + " daily logs").c_str());
    std::printf("  %-26s %6.2f\n", "daily logs / one log", median(many.total) / median(one.total));
    add.print("Add of a day to them");
    alone.print("that day opened alone");
    std::printf("  %-26s %6.2f\n", "Add / opened alone", median(add.total) / median(alone.total));
    return 0;
}

} // namespace
} // namespace tarnwick::bench

int main(int argc, char* argv[])
{
    tarnwick::bench::BenchApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const int days = argc > 2 ? std::atoi(argv[2]) : 30;
    return tarnwick::bench::run(runs > 0 ? runs : 3, days > 0 ? days : 30);
}
