#include "chart/FieldCursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

using Fields = std::vector<std::string>;

struct FieldCase {
    const char* text;
    const char* separators;
    Fields fields;
};

TEST(FieldSplitting, Cases)
{
    const FieldCase cases[] = {
        { "", ",", {} },
        { ",,,", ",", {} },
        { "a", ",", { "a" } },
        { "21/02/2020 14:05:30,12.64", ",", { "21/02/2020 14:05:30", "12.64" } },
        { "a,,b", ",", { "a", "b" } },
        { ",a,b,", ",", { "a", "b" } },
        { " a , b ", ",", { " a ", " b " } },
        { "a,\"b,c\",d", ",", { "a", "\"b,c\"", "d" } },
        { "a,'b,c',d", ",", { "a", "'b,c'", "d" } },
        { "a,'b\"c,d'e,f", ",", { "a", "'b\"c,d'e", "f" } },
        { "x\"y,z\"w,v", ",", { "x\"y,z\"w", "v" } },
        { "a,\"b,c", ",", { "a", "\"b,c" } },
        { "a,'b", ",", { "a", "'b" } },
        { "\"\",a", ",", { "\"\"", "a" } },
        { "21/02/2020 14:05:30", " /", { "21", "02", "2020", "14:05:30" } },
        { "21//02/2020  14:05:30 AM", " /", { "21", "02", "2020", "14:05:30", "AM" } },
        { "21/'02 x'/2020", " /", { "21", "'02 x'", "2020" } },
        { "2020-02-21 14:05:30", " /", { "2020-02-21", "14:05:30" } },
    };
    for (const auto& c : cases) {
        const auto views = splitFields(c.text, c.separators);
        EXPECT_EQ(Fields(views.begin(), views.end()), c.fields) << "text: " << c.text;
    }
}

} // namespace
} // namespace tarnwick
