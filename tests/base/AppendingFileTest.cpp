#include "base/AppendingFile.h"

#include "ErrorMessage.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "base/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

// Whatever goes wrong, the file ends where it did or after every byte added.
TEST(AppendingFile, FileEndsWhereItDidOrAfterAllTheBytes)
{
    const std::string old = "01/02/2026 10:00:00,12.70\n";
    // More than one slice, so that a failure after the first leaves bytes to cut.
    const std::string added(2 * kWriteSlice + 7, 'x');
    struct Case {
        const char* name;
        rlim_t sizeLimit; // 0: none
        std::function<void(AppendingFile&)> append;
        bool kept;
        const char* message;
    };
    const Case cases[] = {
        { "written and finished", 0,
            [&](AppendingFile& file) {
                file.write(added.substr(0, 5));
                file.write(added.substr(5));
                file.finish();
            },
            true, "<no error>" },
        { "dropped before finish()", 0, [&](AppendingFile& file) { file.write(added); }, false,
            "<no error>" },
        { "a write past the file size limit, inside the second slice", kWriteSlice + 100,
            [&](AppendingFile& file) {
                file.write(added);
                file.finish();
            },
            false, "Stream write error" },
        { "the limit reached at once", old.size(), [&](AppendingFile& file) { file.write(added); }, false,
            "Stream write error" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string at = folder / "Merged.csv";
        test::writeFile(at, old);
        // An older modification time than any write now gives, which a file cut back keeps.
        const timespec past[2] = { { 1000000000, 0 }, { 1000000000, 123 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), past, 0), 0);
        const auto run = [&] {
            const std::string message = test::errorMessage([&] {
                AppendingFile file(at);
                EXPECT_EQ(file.startedAt(), static_cast<off_t>(old.size()));
                c.append(file);
            });
            return message + "\n" + std::to_string(test::readFile(at).size());
        };
        const std::string outcome = c.sizeLimit == 0 ? run() : test::runWithFileSizeLimit(c.sizeLimit, run);
        const std::string content = test::readFile(at);
        EXPECT_EQ(outcome, std::string(c.message) + "\n" + std::to_string(content.size()));
        EXPECT_EQ(content, c.kept ? old + added : old);
        struct stat info { };
        ASSERT_EQ(::stat(at.c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec == past[1].tv_sec && info.st_mtim.tv_nsec == past[1].tv_nsec, !c.kept);
    }
}

TEST(AppendingFile, OnlyAnExistingRegularFileOfItsOwnIsOpened)
{
    test::TempFolder folder;
    const std::string missing = folder / "Missing.csv";
    EXPECT_ERROR_MESSAGE(
        AppendingFile { missing }, "Cannot create file \"" + missing + "\". " + std::strerror(ENOENT));
    const std::string outside = folder / "outside.txt";
    const std::string link = folder / "Link.csv";
    test::writeFile(outside, "outside");
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_ERROR_MESSAGE(AppendingFile { link }, "Cannot create file \"" + link + "\". Not a regular file");
    EXPECT_EQ(test::readFile(outside), "outside");
}

TEST(AppendingFile, FileIsCutBackToTheSizeGiven)
{
    test::TempFolder folder;
    const std::string at = folder / "Merged.csv";
    test::writeFile(at, "keptcut");
    cutFileBack(at, 4);
    EXPECT_EQ(test::readFile(at), "kept");
    EXPECT_ERROR_MESSAGE(cutFileBack(folder / "Missing.csv", 0),
        "Cannot create file \"" + (folder / "Missing.csv") + "\". " + std::strerror(ENOENT));
}

} // namespace
} // namespace tarnwick
