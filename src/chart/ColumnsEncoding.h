#pragma once

#include "chart/ChartColumns.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnwick {

/// How the columns file carries the readings: as few bytes as give the page exactly the
/// same doubles, since handing the bytes over costs more than anything else in a big chart.
///
/// The file: a header of kColumnsHeaderBytes, then the times column, padded with zero bytes
/// to a multiple of 8, then the volts column. The header, little-endian: "TWC1", the times'
/// form, the volts' form, the volts' decimals (4 bytes each), then as doubles the number of
/// readings and the time base.
struct ColumnsEncoding {
    enum class Times : std::uint32_t {
        doubles = 0, ///< the doubles as they are
        seconds = 1, ///< int32 seconds after timeBase: time = timeBase + 1000 * s
    };
    enum class Volts : std::uint32_t {
        doubles = 0,
        int16 = 1, ///< volts = i / 10^decimals
        int32 = 2,
    };

    Times times = Times::doubles;
    Volts volts = Volts::doubles;
    std::uint32_t decimals = 0;
    double timeBase = 0;
    std::size_t count = 0;

    std::size_t timeBytes() const; ///< the times column with its padding
    std::size_t voltBytes() const;
    std::size_t fileBytes() const;
};

inline constexpr std::size_t kColumnsHeaderBytes = 32;

/// The smallest encoding that gives the page back every reading exactly, NaN and all.
/// `threads`: 0 for one a core.
ColumnsEncoding planColumns(const ChartColumns& columns, unsigned threads = 0);

/// The bytes of the columns file from `offset` on, as many as fit in `out`; how many
/// were written.
std::size_t encodeColumns(
    const ColumnsEncoding& encoding, const ChartColumns& columns, std::size_t offset, std::span<char> out);

} // namespace tarnwick
