// Columns a chart shares with the charts grown from it: a grown chart writes only into room
// no other columns see, so the earlier ones stay whole whatever becomes of it.
#include "chart/SharedColumns.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarnwick {
namespace {

std::vector<double> values(std::span<const double> column)
{
    return { column.begin(), column.end() };
}

// Readings numbered from `from`, in vectors with room for `room` more after them.
ChartColumns readings(double from, std::size_t count, std::size_t room = 0)
{
    ChartColumns columns;
    columns.times.reserve(count + room);
    columns.volts.reserve(count + room);
    for (std::size_t i = 0; i < count; ++i) {
        columns.times.push_back(1000 * (from + static_cast<double>(i)));
        columns.volts.push_back(12 + (from + static_cast<double>(i)) / 100);
    }
    return columns;
}

void expectReadings(const SharedColumns& columns, const std::vector<double>& numbers)
{
    std::vector<double> times;
    std::vector<double> volts;
    for (const double n : numbers) {
        times.push_back(1000 * n);
        volts.push_back(12 + n / 100);
    }
    EXPECT_EQ(values(columns.times()), times);
    EXPECT_EQ(values(columns.volts()), volts);
}

TEST(SharedColumns, GrownColumnsShareTheRoomAfterTheEarlierOnesAndLeaveThemWhole)
{
    const SharedColumns earlier(readings(0, 3, 10));
    const double* const earlierTimes = earlier.times().data();
    const SharedColumns grown = SharedColumns::joined(earlier, readings(3, 2));
    EXPECT_TRUE(grown.sharesStorageWith(earlier));
    EXPECT_EQ(grown.times().data(), earlierTimes);
    expectReadings(grown, { 0, 1, 2, 3, 4 });
    expectReadings(earlier, { 0, 1, 2 });

    // The room after `earlier` is taken: a second chart grown from it gets storage of its own.
    const SharedColumns other = SharedColumns::joined(earlier, readings(7, 1));
    EXPECT_FALSE(other.sharesStorageWith(earlier));
    expectReadings(other, { 0, 1, 2, 7 });
    expectReadings(grown, { 0, 1, 2, 3, 4 });

    // The chart grown from the grown one goes on in the same storage.
    const SharedColumns next = SharedColumns::joined(grown, readings(5, 3));
    EXPECT_TRUE(next.sharesStorageWith(earlier));
    expectReadings(next, { 0, 1, 2, 3, 4, 5, 6, 7 });
    expectReadings(grown, { 0, 1, 2, 3, 4 });
    expectReadings(earlier, { 0, 1, 2 });
}

std::vector<double> numbers(int from, int count)
{
    std::vector<double> n;
    for (int i = from; i < from + count; ++i)
        n.push_back(i);
    return n;
}

// A chart grown and then dropped (an Add that failed or was declined) gives its room back
// once nothing sees it: the next one grows where it grew, and the earlier chart's readings
// are as they were.
TEST(SharedColumns, RoomOfColumnsDroppedIsTakenByTheNext)
{
    const SharedColumns earlier(readings(0, 2, 4));
    std::optional<SharedColumns> failed = SharedColumns::joined(earlier, readings(2, 3));
    std::optional<SharedColumns> copy = *failed;
    failed.reset();
    // A copy still sees the room taken.
    EXPECT_FALSE(SharedColumns::joined(earlier, readings(9, 1)).sharesStorageWith(earlier));
    expectReadings(*copy, { 0, 1, 2, 3, 4 });
    copy.reset();

    const SharedColumns next = SharedColumns::joined(earlier, readings(6, 4));
    EXPECT_TRUE(next.sharesStorageWith(earlier));
    expectReadings(next, { 0, 1, 6, 7, 8, 9 });
    expectReadings(earlier, { 0, 1 });
}

TEST(SharedColumns, RoomIsGivenBackOnceNoGrownColumnsSeeIt)
{
    const SharedColumns earlier(readings(0, 2, 4));
    std::optional<SharedColumns> grown = SharedColumns::joined(earlier, readings(2, 1));
    std::optional<SharedColumns> next = SharedColumns::joined(*grown, readings(3, 1));
    EXPECT_TRUE(next->sharesStorageWith(earlier));
    // The middle chart goes first, as the one shown does after an Add: the last still sees it all.
    grown.reset();
    expectReadings(*next, { 0, 1, 2, 3 });
    EXPECT_FALSE(SharedColumns::joined(earlier, readings(8, 1)).sharesStorageWith(earlier));
    next.reset();

    const SharedColumns again = SharedColumns::joined(earlier, readings(5, 4));
    EXPECT_TRUE(again.sharesStorageWith(earlier));
    expectReadings(again, { 0, 1, 5, 6, 7, 8 });
    expectReadings(earlier, { 0, 1 });
}

// Room too small for the added readings, or none: a copy, which keeps room after it so that
// the next day grows in place.
TEST(SharedColumns, ColumnsWithoutRoomAreCopiedIntoStorageWithRoom)
{
    for (const std::size_t room : { 0, 1 }) {
        SCOPED_TRACE(room);
        const SharedColumns earlier(readings(0, 40, room));
        const SharedColumns grown = SharedColumns::joined(earlier, readings(40, 2));
        EXPECT_FALSE(grown.sharesStorageWith(earlier));
        expectReadings(grown, numbers(0, 42));
        expectReadings(earlier, numbers(0, 40));
        const SharedColumns next = SharedColumns::joined(grown, readings(42, 1));
        EXPECT_TRUE(next.sharesStorageWith(grown));
        expectReadings(next, numbers(0, 43));
        expectReadings(grown, numbers(0, 42));
    }
}

TEST(SharedColumns, EmptyColumnsGrow)
{
    const SharedColumns none;
    expectReadings(SharedColumns::joined(none, readings(0, 2)), { 0, 1 });
    const SharedColumns empty(ChartColumns {});
    expectReadings(SharedColumns::joined(empty, readings(0, 1)), { 0 });
    expectReadings(SharedColumns::joined(SharedColumns(readings(0, 1)), ChartColumns {}), { 0 });
}

} // namespace
} // namespace tarnwick
