#include "ProcessMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarnwick::bench {
namespace {

constexpr int kSampleMs = 50;

// A "Name:  123 kB" field of a /proc file, in bytes; 0 when missing.
double procField(const std::string& file, const char* name)
{
    std::ifstream in(file);
    const std::string prefix = std::string(name) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) * 1024;
    }
    return 0;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The resident pages of a process from its statm, in bytes.
double statmRss(const std::string& file)
{
    std::ifstream in(file);
    double size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Every descendant of this process whose command is Qt WebEngine's helper.
std::vector<int> browserProcesses()
{
    std::map<int, int> parentOf;
    std::map<int, std::string> commandOf;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const int pid = std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text;
            std::getline(stat, text);
            const auto open = text.find('('), close = text.rfind(')');
            if (open == std::string::npos || close == std::string::npos)
                continue;
            int parent = 0;
            char state = 0;
            if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2) {
                parentOf[pid] = parent;
                commandOf[pid] = text.substr(open + 1, close - open - 1);
            }
        }
        closedir(proc);
    }
    const int self = ::getpid();
    std::vector<int> found;
    for (const auto& [pid, parent] : parentOf) {
        bool below = false;
        for (int p = parent, hops = 0; p > 1 && hops < 16; p = parentOf.count(p) ? parentOf[p] : 0, ++hops) {
            if (p == self) {
                below = true;
                break;
            }
        }
        if (below && commandOf[pid].rfind("QtWebEngine", 0) == 0)
            found.push_back(pid);
    }
    return found;
}

} // namespace

double ownPeakRss()
{
    return procField("/proc/self/status", "VmHWM");
}

double ownRss()
{
    return procField("/proc/self/status", "VmRSS");
}

MemorySampler::MemorySampler()
    : thread_([this] { run(); })
{
}

MemorySampler::~MemorySampler()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MemorySampler::reset()
{
    std::lock_guard lock(mutex_);
    peaks_ = {};
    sample_ = 0;
    since_ = std::chrono::steady_clock::now();
    ++measurement_;
    resetPeakRss();
}

MemoryPeaks MemorySampler::peaks()
{
    std::lock_guard lock(mutex_);
    return peaks_;
}

void MemorySampler::run()
{
    // RSS comes cheap from statm; PSS walks the page tables of the process, which a
    // renderer of several GB feels, so it is read only every fourth sample.
    const char* tracePath = std::getenv("TARNWICK_MEMORY_TRACE");
    std::ofstream trace;
    if (tracePath && *tracePath)
        trace.open(tracePath, std::ios::app);
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const bool withPss = sample_++ % 4 == 0;
        lock.unlock();
        MemoryPeaks now;
        for (const int pid : browserProcesses()) {
            const std::string base = "/proc/" + std::to_string(pid);
            now.browserRss += statmRss(base + "/statm");
            if (withPss)
                now.browserPss += procField(base + "/smaps_rollup", "Pss");
        }
        now.allRss = now.browserRss + statmRss("/proc/self/statm");
        if (withPss) {
            now.ownPss = procField("/proc/self/smaps_rollup", "Pss");
            now.allPss = now.browserPss + now.ownPss;
        }
        lock.lock();
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - since_).count();
        if (withPss && trace.is_open())
            trace << measurement_ << ' ' << at << ' ' << now.ownPss / kMB << ' ' << now.browserPss / kMB
                  << std::endl;
        if (now.allPss > peaks_.allPss) {
            peaks_.ownPssAtAll = now.ownPss;
            peaks_.browserPssAtAll = now.browserPss;
            peaks_.allPssAt = at;
        }
        peaks_.ownPss = std::max(peaks_.ownPss, now.ownPss);
        peaks_.browserRss = std::max(peaks_.browserRss, now.browserRss);
        peaks_.browserPss = std::max(peaks_.browserPss, now.browserPss);
        peaks_.allPss = std::max(peaks_.allPss, now.allPss);
        peaks_.allRss = std::max(peaks_.allRss, now.allRss);
        wake_.wait_for(lock, std::chrono::milliseconds(kSampleMs));
    }
}

} // namespace tarnwick::bench
