#pragma once

#include "chart/ChartColumns.h"
#include "chart/ColumnsEncoding.h"

#include <cstddef>
#include <memory>
#include <span>

namespace tarnwick {

/// A chart's readings as two columns in storage that the charts grown from it share: a
/// chart grown from another sees the other's readings and then its own, written into the
/// room the storage keeps after them. Readings once seen by any columns are never written
/// again, so the earlier columns stay whole whatever becomes of the later ones.
class SharedColumns {
public:
    SharedColumns() = default;
    /// Takes over `columns`, with the room their vectors have after them.
    SharedColumns(ChartColumns columns);

    /// `earlier`'s readings, then `added`'s: in `earlier`'s storage where the room after its
    /// readings is large enough and no other columns have taken it, else copied into storage
    /// of their own, on up to `threads` threads (0: one a core). The room taken is given back
    /// once no copy of the columns made here is left.
    static SharedColumns joined(
        const SharedColumns& earlier, const ChartColumns& added, unsigned threads = 0);

    std::span<const double> times() const { return times_; }
    std::span<const double> volts() const { return volts_; }
    std::size_t size() const { return times_.size(); }
    operator ColumnSpans() const { return { times_, volts_ }; }
    /// Whether these and `other` lie in the same storage.
    bool sharesStorageWith(const SharedColumns& other) const { return store_ && store_ == other.store_; }

    struct Store;
    struct Taken;

private:
    std::shared_ptr<Store> store_;
    std::shared_ptr<const Taken> taken_; ///< the room these took after the columns they grew from
    std::span<const double> times_;
    std::span<const double> volts_;
};

} // namespace tarnwick
