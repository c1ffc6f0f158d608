#include "commands/MergedBatches.h"

#include "base/Error.h"

#include <filesystem>
#include <system_error>

namespace tarnwick {

namespace {

// Logs read in batches of about this many bytes, so that the merged text is never held whole,
// and of at most this many logs, so that many small ones are read while others convert too.
constexpr std::size_t kBatchBytes = std::size_t { 32 } << 20;
constexpr std::size_t kBatchLogs = 16;
// Batches read ahead of the conversion.
constexpr std::size_t kBatchesAhead = 2;

std::size_t sizeOf(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::size_t>(size);
}

} // namespace

MergedBatches::MergedBatches(const std::vector<std::string>& paths, const std::string& merged,
    std::function<void(std::size_t)> appended)
    : paths_(paths)
    , merged_(merged)
    , appended_(std::move(appended))
{
    std::size_t batchBytes = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::size_t size = sizeOf(paths[i]);
        expected_ += size;
        if (batchStarts_.empty() || batchBytes >= kBatchBytes || i - batchStarts_.back() == kBatchLogs) {
            batchStarts_.push_back(i);
            batchBytes = 0;
        }
        batchBytes += size;
    }
    batchStarts_.push_back(paths.size());
    for (std::size_t i = 0; i <= kBatchesAhead; ++i)
        free_.push_back(std::make_unique<MergedText>());
    reader_ = std::jthread([this] { read(); });
}

MergedBatches::~MergedBatches()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

std::string_view MergedBatches::next()
{
    given_ = take();
    if (!given_) {
        rethrowFatal();
        return {};
    }
    // Held from here on, whatever is thrown: the reading thread may still be writing it.
    for (std::size_t part = 0; part < given_->parts(); ++part) {
        partLines_.push_back(given_->linesOf(part));
        appended_(partLines_.size() - 1);
    }
    if (writeFault())
        throw MergedLogUnwritten();
    return given_->view();
}

void MergedBatches::readToEnd()
{
    {
        std::lock_guard lock(mutex_);
        writing_ = false;
    }
    while ((given_ = take())) {
        for (std::size_t part = 0; part < given_->parts(); ++part)
            partLines_.push_back(given_->linesOf(part));
    }
}

bool MergedBatches::allGiven() const
{
    std::lock_guard lock(mutex_);
    return (lastRead_ || ended_) && ready_.empty();
}

std::exception_ptr MergedBatches::writeFailure() const
{
    std::lock_guard lock(mutex_);
    return writeFailure_;
}

// Throws what the reading ran into that is no failure of a log (memory running out).
void MergedBatches::rethrowFatal() const
{
    std::lock_guard lock(mutex_);
    if (fatal_)
        std::rethrow_exception(readFailure_);
}

bool MergedBatches::writeFault() const
{
    std::lock_guard lock(mutex_);
    return writeFailure_ != nullptr;
}

// The next batch read, or null after the last; the one handed on before goes back.
std::unique_ptr<MergedText> MergedBatches::take()
{
    if (given_)
        giveBack(std::move(given_));
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !ready_.empty() || ended_; });
    if (ready_.empty())
        return nullptr;
    std::unique_ptr<MergedText> batch = std::move(ready_.front());
    ready_.pop_front();
    return batch;
}

void MergedBatches::giveBack(std::unique_ptr<MergedText> batch)
{
    {
        std::lock_guard lock(mutex_);
        // Once the reading has ended no batch is read into again: its memory goes now,
        // while the columns of a big chart take their fullest room.
        if (!ended_)
            free_.push_back(std::move(batch));
    }
    changed_.notify_all();
}

void MergedBatches::read()
{
    try {
        file_.emplace(merged_);
    } catch (const Error&) {
        writeFailure_ = std::current_exception();
    }
    for (std::size_t b = 0; b + 1 < batchStarts_.size(); ++b) {
        std::unique_ptr<MergedText> batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !free_.empty(); });
            if (stop_)
                break;
            batch = std::move(free_.back());
            free_.pop_back();
        }
        batch->clear();
        const std::vector<std::string> paths(paths_.begin() + static_cast<std::ptrdiff_t>(batchStarts_[b]),
            paths_.begin() + static_cast<std::ptrdiff_t>(batchStarts_[b + 1]));
        bool failed = false;
        try {
            batch->appendLogs(paths, [](std::size_t) {});
        } catch (const Error&) {
            readFailure_ = std::current_exception();
            failed = true;
        } catch (...) {
            // Out of memory, say: the converting thread throws it.
            std::lock_guard lock(mutex_);
            readFailure_ = std::current_exception();
            fatal_ = true;
            break;
        }
        // Handed on first, so that the batch converts while it is written: it goes back
        // to free_ then, but only this thread takes it from there, once it is written.
        const MergedText* read = batch.get();
        bool writing;
        {
            std::lock_guard lock(mutex_);
            writing = writing_ && !writeFailure_;
            ready_.push_back(std::move(batch));
            // Known before it is written, so that the conversion's last reports count.
            lastRead_ = failed || b + 2 == batchStarts_.size();
        }
        changed_.notify_all();
        if (writing && read->parts() > 0) {
            try {
                file_->write(read->view());
            } catch (const Error&) {
                std::lock_guard lock(mutex_);
                writeFailure_ = std::current_exception();
            }
        }
        if (failed)
            break;
    }
    std::vector<std::unique_ptr<MergedText>> unused;
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        unused.swap(free_);
    }
    changed_.notify_all();
}

} // namespace tarnwick
