#include "chart/LogText.h"

#include "ErrorMessage.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "base/FileIo.h"
#include "chart/CreateHighChart.h"
#include "chart/ProgramPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace tarnwick {
namespace {

std::string utf16(const std::string& text, bool bigEndian)
{
    std::string wide = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) {
        wide += bigEndian ? '\0' : c;
        wide += bigEndian ? c : '\0';
    }
    return wide;
}

constexpr const char* kReading = "21/02/2020 14:05:30,12.64\r\n";

struct EncodingCase {
    const char* name;
    std::string bytes;
    std::string text; ///< the log's text, or the message's tail after the path
    bool refused = false;
};

class LogEncoding : public testing::TestWithParam<EncodingCase> { };

TEST_P(LogEncoding, ReadsAsEightBitTextOrRefuses)
{
    const auto& param = GetParam();
    test::TempFolder folder;
    const std::string path = folder / "LOG.CSV";
    test::writeFile(path, param.bytes);
    if (param.refused)
        EXPECT_ERROR_MESSAGE(loadLogText(path), "Cannot open file \"" + path + "\". " + param.text);
    else
        EXPECT_EQ(loadLogText(path).view(), param.text);
}

INSTANTIATE_TEST_SUITE_P(LogText, LogEncoding,
    testing::Values(EncodingCase { "Plain", kReading, kReading }, EncodingCase { "Empty", "", "" },
        EncodingCase { "Utf8MarkSkipped", std::string("\xEF\xBB\xBF") + kReading, kReading },
        EncodingCase { "OnlyTheMark", "\xEF\xBB\xBF", "" },
        EncodingCase { "MarkOnlyAtTheStart", std::string("a\r\n\xEF\xBB\xBF") + kReading,
            std::string("a\r\n\xEF\xBB\xBF") + kReading },
        EncodingCase { "TwoBytesOfAMark", "\xEF\xBB", "\xEF\xBB" },
        EncodingCase { "Utf16LittleEndian", utf16(kReading, false), kReading },
        EncodingCase { "Utf16BigEndian", utf16(kReading, true), kReading },
        EncodingCase { "Utf16Latin1", utf16("\xA3\xFF,12.6", false), "\xA3\xFF,12.6" },
        EncodingCase { "Utf16OddLastByteDropped", utf16("ab", false) + "c", "ab" },
        EncodingCase { "Utf16BeyondEightBits", utf16("ab", false) + "\x20\x01",
            "UTF-16 text with characters beyond 8 bits", true },
        EncodingCase { "Utf16BigEndianBeyondEightBits", utf16("ab", true) + "\x01\x20",
            "UTF-16 text with characters beyond 8 bits", true }),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO would block the window forever and a device like /dev/zero never ends: only a
// regular file, a link followed, is read.
TEST(LogText, OnlyRegularFilesAreRead)
{
    test::TempFolder folder;
    const std::string fifo = folder / "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string notRegular = "\". Not a regular file";
    EXPECT_ERROR_MESSAGE(loadLogText(fifo), "Cannot open file \"" + fifo + notRegular);
    EXPECT_ERROR_MESSAGE(readWholeFile(fifo), "Cannot open file \"" + fifo + notRegular);
    EXPECT_ERROR_MESSAGE(loadLogText("/dev/zero"), "Cannot open file \"/dev/zero" + notRegular);
    EXPECT_ERROR_MESSAGE(
        loadLogText(folder.path()), "Cannot open file \"" + folder.path() + "\". Is a directory");

    test::writeFile(folder / "log.csv", kReading);
    std::filesystem::create_symlink(folder / "log.csv", folder / "link.csv");
    EXPECT_EQ(loadLogText(folder / "link.csv").view(), kReading);
    std::filesystem::create_symlink("/dev/zero", folder / "zero.csv");
    EXPECT_ERROR_MESSAGE(
        loadLogText(folder / "zero.csv"), "Cannot open file \"" + (folder / "zero.csv") + notRegular);
}

// The chart build reads logs this way (Add's merge too, tested with it).
TEST(LogText, ChartReadsLogsThisWay)
{
    test::TempFolder folder;
    std::filesystem::create_directory(jsFolderPath(folder.path()));
    test::writeFile(folder / "a.csv", std::string("\xEF\xBB\xBF") + kReading);
    EXPECT_EQ(CreateHighChart(folder.path(), folder / "a.csv", {}).first.time, "140530");
    EXPECT_NE(test::readFile(chartPagePath(folder.path())).find("[[Date.UTC(2020,01,21,14,05,30),12.64],]"),
        std::string::npos);
}

} // namespace
} // namespace tarnwick
