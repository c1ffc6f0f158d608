#include "base/Error.h"

#include "base/FileIo.h"
#include "base/Resource.h"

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

TEST(Resource, FoundWithoutRegardToCaseAndMissingOneNamed)
{
    EXPECT_EQ(findResource("HIGHTEMPLATE"), findResource("hightemplate"));
    EXPECT_EQ(findResource("HighTemplate").substr(0, 8), "<html>\r\n");
    EXPECT_FALSE(findResource("jquery").empty());
    try {
        findResource("nothing");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Resource nothing not found");
    }
}

TEST(FileIo, MissingFileAndFolderCannotBeOpened)
{
    EXPECT_FALSE(fileExists("/"));
    EXPECT_FALSE(fileExists(""));
    EXPECT_THROW(readWholeFile("/"), Error);
    try {
        readWholeFile("/nonexistent/x.csv");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot open file \"/nonexistent/x.csv\". No such file or directory");
    }
}

} // namespace
} // namespace tarnwick
