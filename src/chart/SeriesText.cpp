#include "chart/SeriesText.h"

#include "base/LargeMemory.h"
#include "chart/ChartError.h"
#include "chart/SeriesChunk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

// Below this a log converts on one thread: starting threads would cost more than they gain.
constexpr std::size_t kParallelBytes = 4u << 20;
constexpr std::size_t kSmallestChunk = 256u << 10;
constexpr std::size_t kLargestChunk = 1u << 20;

struct Slot {
    SeriesChunk chunk;
    bool ready = false;
    std::exception_ptr failure;
};

// Pieces of a log, each ending right after a line feed (the last one at the text's end),
// so that each begins at a line start; converted on worker threads and handed on in order.
class Conversion {
public:
    Conversion(std::string_view text, const FirstReading& recorded, const SeriesWriter& write,
        const ConversionOptions& options, bool release)
        : text_(text)
        , write_(write)
        , columns_(options.columns)
        , leaveOut_(options.leaveOut)
        , release_(release)
        , control_(options.control)
        , linesBefore_(options.linesBefore)
    {
        const bool large = text.size() >= kParallelBytes;
        unsigned threads = options.threads;
        if (threads == 0)
            threads = large ? std::max(1u, std::thread::hardware_concurrency()) : 1u;
        std::size_t chunkBytes = options.chunkBytes;
        if (chunkBytes == 0) {
            // Small pieces keep every thread busy to the end and little series text waiting.
            chunkBytes = large ? std::clamp(text.size() / (threads * 8u), kSmallestChunk, kLargestChunk)
                               : std::max<std::size_t>(text.size(), 1);
        }
        splitPieces(chunkBytes);
        threads = static_cast<unsigned>(std::min<std::size_t>(threads, pieces_.size()));
        window_ = threads <= 1 ? 1 : 2 * std::size_t { threads };
        slots_.resize(window_);
        result_.first = recorded;
        if (columns_) {
            // No line of the plain form is shorter than 11 bytes and its line end; room
            // reserved but not filled costs no memory.
            result_.columns.times.reserve(text.size() / 12 + 1);
            result_.columns.volts.reserve(text.size() / 12 + 1);
            for (auto* column : { &result_.columns.times, &result_.columns.volts })
                adviseHugePages(column->data(), column->capacity() * sizeof(double));
        }
        if (threads > 1) {
            for (unsigned i = 0; i < threads; ++i)
                workers_.emplace_back([this] { work(); });
        }
    }

    ~Conversion()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        roomMade_.notify_all();
        workers_.clear();
    }

    ConvertedLog run()
    {
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            Slot& slot = slots_[i % window_];
            if (workers_.empty()) {
                convert(pieces_[i], slot);
            } else {
                std::unique_lock lock(mutex_);
                pieceReady_.wait(lock, [&] { return slot.ready; });
            }
            const bool last = commit(i, slot);
            if (!workers_.empty()) {
                {
                    std::lock_guard lock(mutex_);
                    slot.ready = false;
                    ++committed_;
                }
                roomMade_.notify_one();
            }
            if (last)
                break;
        }
        if (!opened_)
            write_("[", result_.first);
        write_("],", result_.first);
        result_.plain = columns_ && plain_;
        result_.lines = linesBefore_;
        if (!result_.plain)
            result_.columns = {};
        return std::move(result_);
    }

private:
    void splitPieces(std::size_t chunkBytes)
    {
        std::size_t start = 0;
        do {
            std::size_t end = std::min(start + chunkBytes, text_.size());
            if (end < text_.size()) {
                const void* lineFeed = std::memchr(text_.data() + end - 1, '\n', text_.size() - end + 1);
                end = lineFeed
                    ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text_.data()) + 1
                    : text_.size();
            }
            pieces_.push_back(text_.substr(start, end - start));
            start = end;
        } while (start < text_.size());
    }

    void convert(std::string_view piece, Slot& slot)
    {
        try {
            convertChunk(piece, columns_ && plain_.load(std::memory_order_relaxed), slot.chunk, leaveOut_);
            if (!slot.chunk.plain)
                plain_.store(false, std::memory_order_relaxed);
        } catch (...) {
            slot.failure = std::current_exception();
        }
    }

    void work()
    {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex_);
                roomMade_.wait(
                    lock, [&] { return stop_ || next_ == pieces_.size() || next_ < committed_ + window_; });
                if (stop_ || next_ == pieces_.size())
                    return;
                i = next_++;
            }
            Slot& slot = slots_[i % window_];
            convert(pieces_[i], slot);
            {
                std::lock_guard lock(mutex_);
                slot.ready = true;
            }
            pieceReady_.notify_one();
        }
    }

    // Hands on the converted piece `i`; true when it was the last one.
    bool commit(std::size_t i, Slot& slot)
    {
        if (slot.failure)
            std::rethrow_exception(std::exchange(slot.failure, nullptr));
        const bool last = i + 1 == pieces_.size();
        SeriesChunk& chunk = slot.chunk;
        FirstReading& first = result_.first;
        if (chunk.recorded && first.time.empty())
            first = { chunk.date, chunk.time };
        if (chunk.fault)
            throw ChartError(linesBefore_ + chunk.fault->line, chunk.fault->message, first);
        for (LineFault& fault : chunk.leftOut)
            result_.leftOut.push_back({ linesBefore_ + fault.line, std::move(fault.message) });
        linesBefore_ += chunk.lines;
        if (chunk.text.size() != 0) {
            if (!opened_)
                write_("[", first);
            opened_ = true;
            write_(chunk.text.view(), first);
        }
        if (columns_ && plain_ && chunk.plain) {
            auto& columns = result_.columns;
            columns.times.insert(columns.times.end(), chunk.columns.times.begin(), chunk.columns.times.end());
            columns.volts.insert(columns.volts.end(), chunk.columns.volts.begin(), chunk.columns.volts.end());
        } else {
            plain_ = false;
        }
        if (control_)
            reportShare(i + 1);
        if (release_) {
            const std::size_t end
                = static_cast<std::size_t>(pieces_[i].data() + pieces_[i].size() - text_.data());
            releasePages(text_.data() + released_, end - released_);
            released_ = end;
        }
        return last;
    }

    void reportShare(std::size_t piecesDone)
    {
        const std::size_t percent = piecesDone * 100 / pieces_.size();
        if (percent == reportedPercent_) {
            control_->check();
            return;
        }
        reportedPercent_ = percent;
        control_->report("Converting the readings... " + std::to_string(percent) + "%");
    }

    std::string_view text_;
    const SeriesWriter& write_;
    const bool columns_;
    const bool leaveOut_;
    const bool release_;
    const LoadControl* control_;
    std::size_t reportedPercent_ = 0;
    std::vector<std::string_view> pieces_;
    std::size_t window_ = 1;
    std::vector<Slot> slots_;
    ConvertedLog result_;
    std::atomic<bool> plain_ { true };
    bool opened_ = false;
    std::size_t linesBefore_;
    std::size_t released_ = 0;

    std::mutex mutex_;
    std::condition_variable roomMade_;
    std::condition_variable pieceReady_;
    std::size_t next_ = 0;
    std::size_t committed_ = 0;
    bool stop_ = false;
    std::vector<std::jthread> workers_; // last: joined before anything they use goes
};

} // namespace

ConvertedLog convertLog(std::string_view logText, const FirstReading& recorded, const SeriesWriter& write,
    const ConversionOptions& options)
{
    return Conversion(logText, recorded, write, options, false).run();
}

ConvertedLog convertLog(FileText&& logText, const FirstReading& recorded, const SeriesWriter& write,
    const ConversionOptions& options)
{
    FileText text = std::move(logText);
    return Conversion(text.view(), recorded, write, options, true).run();
}

SeriesText buildSeriesText(std::string_view logText, const FirstReading& recorded)
{
    SeriesText series;
    ConversionOptions options;
    options.threads = 1;
    series.first = convertLog(
        logText, recorded, [&](std::string_view text, const FirstReading&) { series.text.append(text); },
        options)
                       .first;
    return series;
}

} // namespace tarnwick
