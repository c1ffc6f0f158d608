#include "base/ReplacingFile.h"

#include "ErrorMessage.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

constexpr std::size_t kMB = std::size_t { 1 } << 20;

std::string patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

// Written past the page cache, in writes of uneven sizes.
void writeDirect(const std::string& path, const std::string& bytes)
{
    ReplacingFile::Options options;
    options.direct = true;
    ReplacingFile file(path, options);
    const std::size_t sizes[] = { 1, 3000, kMB + 5, 5 * kMB };
    for (std::size_t at = 0, i = 0; at < bytes.size(); ++i) {
        const std::size_t size = std::min(sizes[i % 4], bytes.size() - at);
        file.write(std::string_view(bytes).substr(at, size));
        at += size;
    }
    file.commit();
}

// Past the page cache the bytes go in aligned blocks, the last one padded and cut back.
TEST(ReplacingFile, WrittenPastThePageCacheAsWritten)
{
    test::TempFolder folder;
    const std::string path = folder / "page.htm";
    for (const std::size_t size : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 4095 },
             std::size_t { 4096 }, std::size_t { 4097 }, 4 * kMB - 1, 4 * kMB, 4 * kMB + 1, 9 * kMB + 123 }) {
        SCOPED_TRACE(size);
        const std::string bytes = patterned(size);
        writeDirect(path, bytes);
        EXPECT_EQ(test::readFile(path), bytes);
    }
    EXPECT_EQ(test::temporaryFilesIn(folder.path()), std::vector<std::string> {});
}

// A disk filling up between blocks, or within the last one.
TEST(ReplacingFile, FullDiskPastThePageCacheKeepsTheEarlierFile)
{
    test::TempFolder folder;
    const std::string path = folder / "page.htm";
    test::writeFile(path, "earlier");
    for (const rlim_t limit : { rlim_t { 5 * kMB + 100 }, rlim_t { 9 * kMB } }) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(
            test::runWithFileSizeLimit(limit,
                [&] { return test::thrownMessage([&] { writeDirect(path, patterned(9 * kMB + 123)); }); }),
            "Stream write error");
        EXPECT_EQ(test::readFile(path), "earlier");
        EXPECT_EQ(test::temporaryFilesIn(folder.path()), std::vector<std::string> {});
    }
}

} // namespace
} // namespace tarnwick
