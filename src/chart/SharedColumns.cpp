#include "chart/SharedColumns.h"

#include "base/LargeMemory.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace tarnwick {

// The columns' vectors hold exactly the readings some columns see; past them lies the room.
// Only the columns that end where the vectors end may grow them, so nothing seen is written.
struct SharedColumns::Store {
    ChartColumns columns;
    std::mutex mutex;
};

// Room taken after the columns grown from: given back (the vectors cut back to where those
// end) when the last columns that see it go, unless later readings were put after it.
struct SharedColumns::Taken {
    std::shared_ptr<Store> store;
    std::size_t from = 0;
    std::size_t to = 0;
    std::shared_ptr<const Taken> earlier; ///< kept while these readings are seen

    ~Taken()
    {
        if (!store)
            return;
        const std::lock_guard lock(store->mutex);
        if (store->columns.times.size() == to) {
            store->columns.times.resize(from);
            store->columns.volts.resize(from);
        }
    }
};

namespace {

// Columns smaller than this are touched by the thread copying them.
constexpr std::size_t kTouchedAtLeast = std::size_t { 16 } << 20;
// Fresh memory is taken in little faster by more threads than these.
constexpr unsigned kTouchingThreads = 4;
// A year's columns fill hundreds of megabytes; whoever lets go of them last, often the
// window's thread, need not wait while they are given back.
constexpr std::size_t kReleasedInBackground = std::size_t { 1 } << 20;

std::shared_ptr<SharedColumns::Store> storeOf(ChartColumns columns)
{
    std::shared_ptr<SharedColumns::Store> store(new SharedColumns::Store, [](SharedColumns::Store* s) {
        if (s->columns.times.capacity() < kReleasedInBackground)
            delete s;
        else
            releaseInBackground([s] {
                // A slice at a time first: unmapping it all at once would hold up every page
                // fault of the program's other threads, the window's among them.
                constexpr std::size_t kSlice = std::size_t { 16 } << 20;
                for (const std::vector<double>* column : { &s->columns.times, &s->columns.volts }) {
                    const auto* bytes = reinterpret_cast<const char*>(column->data());
                    const std::size_t size = column->size() * sizeof(double);
                    for (std::size_t at = 0; at < size; at += kSlice)
                        releasePages(bytes + at, std::min(kSlice, size - at));
                }
                delete s;
            });
    });
    store->columns = std::move(columns);
    return store;
}

// Takes in the first `readings` of both columns' fresh memory on a few of `threads` threads
// (0: one a core): a year's columns touched first by the one thread copying them cost several
// times the copy.
void touchColumns(ChartColumns& columns, std::size_t readings, unsigned threads)
{
    const std::size_t bytes = readings * sizeof(double);
    const std::size_t count = std::clamp<std::size_t>(
        std::min(threads ? threads : std::thread::hardware_concurrency(), kTouchingThreads), 1,
        bytes / kTouchedAtLeast + 1);
    const auto touch = [&](std::size_t k) {
        const std::size_t from = bytes / count * k;
        const std::size_t size = k + 1 == count ? bytes - from : bytes / count;
        populatePages(reinterpret_cast<const char*>(columns.times.data()) + from, size);
        populatePages(reinterpret_cast<const char*>(columns.volts.data()) + from, size);
    };
    std::vector<std::thread> touching;
    for (std::size_t k = 1; k < count; ++k) {
        try {
            touching.emplace_back(touch, k);
        } catch (const std::system_error&) {
            touch(k);
        }
    }
    touch(0);
    for (std::thread& thread : touching)
        thread.join();
}

} // namespace

SharedColumns::SharedColumns(ChartColumns columns)
{
    const std::size_t n = std::min(columns.times.size(), columns.volts.size());
    columns.times.resize(n);
    columns.volts.resize(n);
    store_ = storeOf(std::move(columns));
    times_ = { store_->columns.times.data(), n };
    volts_ = { store_->columns.volts.data(), n };
}

SharedColumns SharedColumns::joined(const SharedColumns& earlier, const ChartColumns& added, unsigned threads)
{
    const std::size_t n = earlier.size();
    const std::size_t more = std::min(added.times.size(), added.volts.size());
    if (earlier.store_) {
        auto taken = std::make_shared<Taken>();
        const std::lock_guard lock(earlier.store_->mutex);
        ChartColumns& columns = earlier.store_->columns;
        // Within their capacity the vectors do not move, so what others see stays where it is.
        if (columns.times.size() == n && columns.times.capacity() - n >= more
            && columns.volts.capacity() - n >= more) {
            columns.times.insert(columns.times.end(), added.times.begin(), added.times.begin() + more);
            columns.volts.insert(columns.volts.end(), added.volts.begin(), added.volts.begin() + more);
            taken->store = earlier.store_;
            taken->from = n;
            taken->to = n + more;
            taken->earlier = earlier.taken_;
            SharedColumns grown;
            grown.store_ = earlier.store_;
            grown.taken_ = std::move(taken);
            grown.times_ = { columns.times.data(), n + more };
            grown.volts_ = { columns.volts.data(), n + more };
            return grown;
        }
    }
    // Room for more days after these: reserved, it costs no memory until it is written.
    ChartColumns whole;
    try {
        const std::size_t room = n + more + (n + more) / 4;
        whole.times.reserve(room);
        whole.volts.reserve(room);
    } catch (const std::bad_alloc&) {
        whole = {};
        whole.times.reserve(n + more);
        whole.volts.reserve(n + more);
    }
    touchColumns(whole, n + more, threads);
    whole.times.insert(whole.times.end(), earlier.times_.begin(), earlier.times_.end());
    whole.volts.insert(whole.volts.end(), earlier.volts_.begin(), earlier.volts_.end());
    whole.times.insert(whole.times.end(), added.times.begin(), added.times.begin() + more);
    whole.volts.insert(whole.volts.end(), added.volts.begin(), added.volts.begin() + more);
    return SharedColumns(std::move(whole));
}

} // namespace tarnwick
