#include "base/Error.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ErrorBoxText, AppendsFullStopOnlyAfterCharactersSortingAfterDot)
{
    EXPECT_EQ(errorBoxText("List index out of bounds (0)"), "List index out of bounds (0)");
    EXPECT_EQ(errorBoxText("'Feb' is not a valid integer value"), "'Feb' is not a valid integer value.");
    EXPECT_EQ(errorBoxText("Stream write error"), "Stream write error.");
    EXPECT_EQ(errorBoxText("Ends with a stop."), "Ends with a stop.");
    EXPECT_EQ(errorBoxText("Ends with a hyphen-"), "Ends with a hyphen-");
    EXPECT_EQ(errorBoxText(""), "");
}

} // namespace
} // namespace tarnwick
