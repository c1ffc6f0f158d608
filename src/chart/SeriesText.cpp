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
// The text comes in one or more stretches, each split into pieces of its own.
class Conversion {
public:
    /// `bytes`: about the size of the whole text, which sizes the threads and the pieces.
    Conversion(std::size_t bytes, const FirstReading& recorded, const SeriesWriter& write,
        const ConversionOptions& options)
        : write_(write)
        , columns_(options.columns)
        , leaveOut_(options.leaveOut)
        , control_(options.control)
        , bytes_(std::max<std::size_t>(bytes, 1))
        , linesBefore_(options.linesBefore)
    {
        const bool large = bytes >= kParallelBytes;
        unsigned threads = options.threads;
        if (threads == 0)
            threads = large ? std::max(1u, std::thread::hardware_concurrency()) : 1u;
        chunkBytes_ = options.chunkBytes;
        if (chunkBytes_ == 0) {
            // Small pieces keep every thread busy to the end and little series text waiting.
            chunkBytes_ = large ? std::clamp(bytes / (threads * 8u), kSmallestChunk, kLargestChunk)
                                : std::max<std::size_t>(bytes, 1);
        }
        threads = static_cast<unsigned>(std::min<std::size_t>(threads, bytes / chunkBytes_ + 1));
        window_ = threads <= 1 ? 1 : 2 * std::size_t { threads };
        slots_.resize(window_);
        result_.first = recorded;
        if (columns_) {
            // No line of the plain form is shorter than 11 bytes and its line end; room
            // reserved but not filled costs no memory.
            result_.columns.times.reserve(bytes / 12 + 1);
            result_.columns.volts.reserve(bytes / 12 + 1);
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

    /// Converts the next stretch of the text, whole lines; with `release` its pages are
    /// given back as it converts.
    void add(std::string_view text, bool release)
    {
        if (text.empty())
            return;
        std::size_t first;
        {
            std::lock_guard lock(mutex_);
            first = pieces_.size();
            splitPieces(text);
        }
        roomMade_.notify_all();
        std::size_t released = 0;
        for (std::size_t i = first; i < pieceCount(); ++i) {
            Slot& slot = slots_[i % window_];
            std::string_view piece;
            if (workers_.empty()) {
                piece = pieces_[i];
                convert(piece, slot);
            } else {
                std::unique_lock lock(mutex_);
                pieceReady_.wait(lock, [&] { return slot.ready; });
                piece = pieces_[i];
            }
            commit(slot);
            done_ += piece.size();
            if (control_)
                reportShare();
            if (!workers_.empty()) {
                {
                    std::lock_guard lock(mutex_);
                    slot.ready = false;
                    ++committed_;
                }
                roomMade_.notify_one();
            }
            if (release) {
                const auto end = static_cast<std::size_t>(piece.data() + piece.size() - text.data());
                releasePages(text.data() + released, end - released);
                released = end;
            }
        }
    }

    ConvertedLog finish()
    {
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
    std::size_t pieceCount()
    {
        std::lock_guard lock(mutex_);
        return pieces_.size();
    }

    void splitPieces(std::string_view text)
    {
        std::size_t start = 0;
        do {
            std::size_t end = std::min(start + chunkBytes_, text.size());
            if (end < text.size()) {
                const void* lineFeed = std::memchr(text.data() + end - 1, '\n', text.size() - end + 1);
                end = lineFeed
                    ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data()) + 1
                    : text.size();
            }
            pieces_.push_back(text.substr(start, end - start));
            start = end;
        } while (start < text.size());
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
            std::string_view piece;
            {
                std::unique_lock lock(mutex_);
                roomMade_.wait(
                    lock, [&] { return stop_ || (next_ < pieces_.size() && next_ < committed_ + window_); });
                if (stop_)
                    return;
                i = next_++;
                piece = pieces_[i];
            }
            Slot& slot = slots_[i % window_];
            convert(piece, slot);
            {
                std::lock_guard lock(mutex_);
                slot.ready = true;
            }
            pieceReady_.notify_all();
        }
    }

    // Hands on a converted piece.
    void commit(Slot& slot)
    {
        if (slot.failure)
            std::rethrow_exception(std::exchange(slot.failure, nullptr));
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
    }

    void reportShare()
    {
        const std::size_t percent = std::min<std::size_t>(done_ * 100 / bytes_, 100);
        if (percent == reportedPercent_) {
            control_->check();
            return;
        }
        reportedPercent_ = percent;
        control_->report("Converting the readings... " + std::to_string(percent) + "%");
    }

    const SeriesWriter& write_;
    const bool columns_;
    const bool leaveOut_;
    const LoadControl* control_;
    const std::size_t bytes_;
    std::size_t chunkBytes_ = 0;
    std::size_t done_ = 0;
    std::size_t reportedPercent_ = 0;
    std::vector<std::string_view> pieces_; // guarded by mutex_ while workers run
    std::size_t window_ = 1;
    std::vector<Slot> slots_;
    ConvertedLog result_;
    std::atomic<bool> plain_ { true };
    bool opened_ = false;
    std::size_t linesBefore_;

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
    Conversion conversion(logText.size(), recorded, write, options);
    conversion.add(logText, false);
    return conversion.finish();
}

ConvertedLog convertLog(FileText&& logText, const FirstReading& recorded, const SeriesWriter& write,
    const ConversionOptions& options)
{
    const FileText text = std::move(logText);
    Conversion conversion(text.view().size(), recorded, write, options);
    conversion.add(text.view(), true);
    return conversion.finish();
}

ConvertedLog convertLog(TextStretches& logText, const FirstReading& recorded, const SeriesWriter& write,
    const ConversionOptions& options)
{
    Conversion conversion(logText.expectedBytes(), recorded, write, options);
    try {
        for (std::string_view stretch = logText.next(); !stretch.empty(); stretch = logText.next())
            conversion.add(stretch, false);
    } catch (const ChartError&) {
        logText.readToEnd();
        throw;
    }
    return conversion.finish();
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
