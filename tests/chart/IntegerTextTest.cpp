#include "chart/IntegerText.h"

#include "ErrorMessage.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnwick {
namespace {

TEST(IntegerText, Values)
{
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        { "0", 0 },
        { "08", 8 },
        { "09", 9 },
        { "000000000000000012", 12 },
        { "+2", 2 },
        { "-3", -3 },
        { "2147483647", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
        { "$A", 10 },
        { "xff", 255 },
        { "X1F", 31 },
        { "0x10", 16 },
        { "0X10", 16 },
        { "-$A", -10 },
        { "$7FFFFFFF", 2147483647 },
        { "$FFFFFFFF", -1 },
        { "$00000000FFFFFFFF", -1 },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "Feb", std::nullopt },
        { "8a", std::nullopt },
        { "1.5", std::nullopt },
        { " 1", std::nullopt },
        { "1 ", std::nullopt },
        { "2147483648", std::nullopt },
        { "-2147483649", std::nullopt },
        { "$100000000", std::nullopt },
        { "$", std::nullopt },
        { "0x", std::nullopt },
        { "$G", std::nullopt },
        { "--1", std::nullopt },
        { "'02'", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseIntegerText(c.text), c.value) << "text: " << c.text;
}

TEST(IntegerText, ErrorNamesTheText)
{
    EXPECT_ERROR_MESSAGE(integerTextValue("Feb"), "'Feb' is not a valid integer value");
    EXPECT_EQ(integerTextValue("12"), 12);
}

TEST(IntegerText, MonthText)
{
    const struct {
        std::int32_t month;
        const char* text;
    } cases[] = {
        { 1, "00" },
        { 2, "01" },
        { 10, "09" },
        { 11, "10" },
        { 13, "12" },
        { 101, "100" },
        { 0, "-01" },
        { -3, "-04" },
        { -10, "-11" },
        { 2147483647, "2147483646" },
        { -2147483647 - 1, "-2147483649" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(monthText(c.month).view(), c.text) << "month: " << c.month;
}

} // namespace
} // namespace tarnwick
