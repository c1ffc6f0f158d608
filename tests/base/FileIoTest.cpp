#include "base/FileIo.h"

#include "ErrorMessage.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(FileIo, MissingFileAndFolderCannotBeOpened)
{
    EXPECT_FALSE(fileExists("/"));
    EXPECT_FALSE(fileExists(""));
    EXPECT_THROW(readWholeFile("/"), Error);
    EXPECT_ERROR_MESSAGE(readWholeFile("/nonexistent/x.csv"),
        "Cannot open file \"/nonexistent/x.csv\". No such file or directory");
}

} // namespace
} // namespace tarnwick
