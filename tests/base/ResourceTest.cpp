#include "base/Resource.h"

#include "ErrorMessage.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Resource, FoundWithoutRegardToCaseAndMissingOneNamed)
{
    EXPECT_EQ(findResource("HIGHTEMPLATE"), findResource("hightemplate"));
    EXPECT_EQ(findResource("HighTemplate").substr(0, 8), "<html>\r\n");
    EXPECT_FALSE(findResource("jquery").empty());
    EXPECT_ERROR_MESSAGE(findResource("nothing"), "Resource nothing not found");
}

} // namespace
} // namespace tarnwick
