#pragma once

#include "chart/ChartColumns.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

/// How the columns file carries the readings: as few bytes as give the page exactly the
/// same doubles, since handing the bytes over costs more than anything else in a big chart.
///
/// The file: a header of kColumnsHeaderBytes, then the block index of each column in steps
/// (if any), padded with zero bytes to a multiple of 8, then the times column, padded to a
/// multiple of 8, then the volts column. The header, little-endian: "TWC1", the times' form,
/// the volts' form, the volts' decimals (4 bytes each), then as doubles the number of
/// readings and the time base.
///
/// A column in steps comes in blocks of kColumnsBlock readings, each decoded on its own from
/// a start of 0, so that pieces of the file starting on a block decode while others are on
/// their way. Its index: uint32 byte offsets in the column of each block and of its end.
/// Times in steps: runs of equal steps in int32 seconds, each as the step (zigzag) and the
/// number of readings it reaches (both LEB128). Volts in steps: per reading the int8 change
/// of its count; -128 for a change beyond that, the int32 count following. Volts in nibbles:
/// a byte for two readings, the first's change in its low 4 bits, the second's in its high,
/// each -7..7; -8 for a change beyond that, the int32 counts of such readings following the
/// byte in order. A block of an odd count ends in a byte whose high nibble is 0.
/// What planning the columns found beyond the encoding: kept so that readings added after
/// them are planned without looking at those again.
struct ColumnsFindings {
    bool secondsFit = true; ///< every time is whole seconds after the first
    bool voltsFit = true; ///< every volts is exact at `decimals`
    std::uint32_t decimals = 0;
    double largestScaled = 0; ///< the largest |count| at `decimals`
    /// Each block's bytes in steps, in changes of a byte and of half a byte, where counted.
    std::vector<std::size_t> timeSizes;
    std::vector<std::size_t> voltSizes;
    std::vector<std::size_t> nibbleSizes;
    /// The times column in steps, where it is small; else empty.
    std::string timeSteps;
};

struct ColumnsEncoding {
    enum class Times : std::uint32_t {
        doubles = 0, ///< the doubles as they are
        seconds = 1, ///< int32 seconds after timeBase: time = timeBase + 1000 * s
        steps = 2, ///< the same seconds in runs of equal steps
    };
    enum class Volts : std::uint32_t {
        doubles = 0,
        int16 = 1, ///< volts = i / 10^decimals
        int32 = 2,
        steps16 = 3, ///< the counts in changes, each within 16 bits
        steps32 = 4, ///< the counts in changes, each within 32 bits
        nibbles16 = 5, ///< the counts in changes of half a byte, each within 16 bits
        nibbles32 = 6, ///< the counts in changes of half a byte, each within 32 bits
    };

    Times times = Times::doubles;
    Volts volts = Volts::doubles;
    std::uint32_t decimals = 0;
    double timeBase = 0;
    std::size_t count = 0;
    /// For a column in steps: where each block starts in it, and where the last ends.
    std::vector<std::uint32_t> timeBlocks;
    std::vector<std::uint32_t> voltBlocks;
    std::shared_ptr<const ColumnsFindings> found; ///< what the plan found, where it was planned

    std::size_t indexBytes() const; ///< the block indexes with their padding
    std::size_t timeBytes() const; ///< the times column with its padding
    std::size_t voltBytes() const;
    std::size_t fileBytes() const;
};

/// The two columns as the encoding reads them, whoever holds them; of equal length.
struct ColumnSpans {
    std::span<const double> times;
    std::span<const double> volts;
    ColumnSpans(std::span<const double> t, std::span<const double> v)
        : times(t)
        , volts(v)
    {
    }
    // Implicit: a chart's columns are read as they are.
    ColumnSpans(const ChartColumns& columns)
        : times(columns.times)
        , volts(columns.volts)
    {
    }
};

inline constexpr std::size_t kColumnsHeaderBytes = 32;
/// Readings in a block of a column in steps: whole blocks of the page's index.
inline constexpr std::size_t kColumnsBlock = 4096;

/// The smallest encoding that gives the page back every reading exactly, NaN and all.
/// `threads`: 0 for one a core.
ColumnsEncoding planColumns(ColumnSpans columns, unsigned threads = 0);

/// The same, for `columns` whose first readings are those `earlier` was planned for: only
/// the readings after them, and the block they end in, are looked at.
ColumnsEncoding planColumnsAfter(const ColumnsEncoding& earlier, ColumnSpans columns, unsigned threads = 0);

/// The bytes of the columns file from `offset` on, as many as fit in `out`; how many
/// were written.
std::size_t encodeColumns(
    const ColumnsEncoding& encoding, ColumnSpans columns, std::size_t offset, std::span<char> out);

} // namespace tarnwick
