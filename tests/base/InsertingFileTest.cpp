#include "base/InsertingFile.h"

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

// The file's size and modification time, which tell a file that was put back from one left as it was.
std::string stampOf(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return "none";
    return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "."
        + std::to_string(info.st_mtim.tv_nsec);
}

// Whatever goes wrong, the file holds what it did, to its modification time, or every byte
// written before its end.
TEST(InsertingFile, FileIsAsItWasOrHoldsAllTheBytesBeforeItsEnd)
{
    const std::string head = "<head>[1],[2],";
    const std::string end = "</tail>";
    const std::string old = head + "]," + end;
    // More than one slice, so that a failure after the first leaves bytes to take away.
    const std::string added(2 * kWriteSlice + 7, 'x');
    struct Case {
        const char* name;
        rlim_t sizeLimit; // 0: none
        std::function<void(InsertingFile&)> insert;
        std::string kept; // empty: put back
        const char* message;
    };
    const Case cases[] = {
        { "written and committed", 0,
            [&](InsertingFile& file) {
                file.write("[3],");
                file.write(added);
                file.write("],");
                file.commit();
            },
            head + "[3]," + added + "]," + end, "<no error>" },
        { "nothing written, committed", 0, [&](InsertingFile& file) { file.commit(); }, head + end,
            "<no error>" },
        { "dropped before commit()", 0, [&](InsertingFile& file) { file.write(added); }, "", "<no error>" },
        { "a write past the file size limit, inside the second slice", kWriteSlice + 100,
            [&](InsertingFile& file) {
                file.write(added);
                file.commit();
            },
            "", "Stream write error" },
        { "the limit reached at once", old.size(), [&](InsertingFile& file) { file.write(added); }, "",
            "Stream write error" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string at = folder / "Battery-Volts.htm";
        test::writeFile(at, old);
        // An older modification time than any write now gives.
        const timespec past[2] = { { 1000000000, 0 }, { 1000000000, 123 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), past, 0), 0);
        const std::string stamp = stampOf(at);
        const auto run = [&] {
            return test::errorMessage([&] {
                InsertingFile file(at, static_cast<off_t>(head.size()), end);
                c.insert(file);
            });
        };
        const std::string outcome = c.sizeLimit == 0 ? run() : test::runWithFileSizeLimit(c.sizeLimit, run);
        EXPECT_EQ(outcome, c.message);
        EXPECT_EQ(test::readFile(at), c.kept.empty() ? old : c.kept);
        if (c.kept.empty()) {
            EXPECT_EQ(stampOf(at), stamp);
        }
    }
}

// A run killed between two writes leaves the bytes written so far, then the end: a file that
// ends as its kind does, never one cut off in the middle.
TEST(InsertingFile, FileEndsWithItsEndBetweenWrites)
{
    test::TempFolder folder;
    const std::string at = folder / "Battery-Volts.htm";
    test::writeFile(at, "<head>[1],]," + std::string(3 * kWriteSlice, 't') + "</tail>");
    const std::string end = std::string(3 * kWriteSlice, 't') + "</tail>";
    InsertingFile file(at, 10, end);
    // Shorter than what it replaces, then longer.
    file.write("[2],");
    EXPECT_EQ(test::readFile(at), "<head>[1],[2]," + end);
    const std::string slices(kWriteSlice + 5, 'x');
    file.write(slices);
    EXPECT_EQ(test::readFile(at), "<head>[1],[2]," + slices + end);
    file.commit();
    EXPECT_EQ(test::readFile(at), "<head>[1],[2]," + slices + end);
}

TEST(InsertingFile, OnlyAnExistingRegularFileOfItsOwnIsOpened)
{
    test::TempFolder folder;
    const std::string missing = folder / "Missing.htm";
    EXPECT_ERROR_MESSAGE(
        InsertingFile(missing, 0, ""), "Cannot create file \"" + missing + "\". " + std::strerror(ENOENT));
    const std::string outside = folder / "outside.txt";
    const std::string link = folder / "Link.htm";
    test::writeFile(outside, "outside");
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_ERROR_MESSAGE(
        InsertingFile(link, 0, ""), "Cannot create file \"" + link + "\". Not a regular file");
    EXPECT_EQ(test::readFile(outside), "outside");
}

} // namespace
} // namespace tarnwick
