#include "snapshot/PngWriter.h"

#include "ChartPicture.h"
#include "ErrorMessage.h"
#include "TempFolder.h"
#include "base/Error.h"
#include "base/FileIo.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace tarnwick;
using tarnwick::test::TempFolder;

namespace {

struct Chunk {
    std::string type;
    std::string data;
};

std::uint32_t bigEndian(const std::string& bytes, std::size_t at)
{
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Splits a PNG file into its chunks, checking the signature, every CRC and that nothing follows IEND.
std::vector<Chunk> readChunks(const std::string& file)
{
    std::vector<Chunk> chunks;
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::uint32_t length = bigEndian(file, at);
        if (at + 12 + length > file.size())
            break;
        Chunk chunk { file.substr(at + 4, 4), file.substr(at + 8, length) };
        const auto* typeAndData = reinterpret_cast<const Bytef*>(file.data() + at + 4);
        EXPECT_EQ(bigEndian(file, at + 8 + length), crc32(0L, typeAndData, 4 + length)) << chunk.type;
        at += 12 + length;
        chunks.push_back(std::move(chunk));
        if (chunks.back().type == "IEND")
            break;
    }
    EXPECT_EQ(at, file.size()) << "bytes outside the chunks";
    return chunks;
}

std::string inflateAll(const std::string& stream)
{
    z_stream z {};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    std::string out;
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "data after the zlib stream";
    inflateEnd(&z);
    return out;
}

// The zlib stream deflate gives for `data` at level 7, window bits 15, memory level 8.
std::string deflateLevel7(const std::string& data)
{
    z_stream z {};
    EXPECT_EQ(deflateInit2(&z, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct PngCase {
    const char* name;
    Bitmap bitmap;
    std::size_t minIdatChunks;
};

class PngWriterTest : public testing::TestWithParam<PngCase> { };

TEST_P(PngWriterTest, WritesTrueColourSubFilteredRowsInFullIdatChunks)
{
    const Bitmap& bitmap = GetParam().bitmap;
    TempFolder dir;
    const std::string path = dir / "chart.png";
    writePng(bitmap, path);

    const std::vector<Chunk> chunks = readChunks(readWholeFile(path));
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(chunks.back().data, "");

    const std::string& header = chunks.front().data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(bigEndian(header, 0), static_cast<std::uint32_t>(bitmap.width));
    EXPECT_EQ(bigEndian(header, 4), static_cast<std::uint32_t>(bitmap.height));
    EXPECT_EQ(header.substr(8), std::string("\x08\x02\x00\x00\x00", 5)) << "depth, colour, methods";

    // Only IDAT between IHDR and IEND; all but the last exactly 65535 bytes.
    EXPECT_GE(chunks.size() - 2, GetParam().minIdatChunks);
    std::string stream;
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        if (i + 2 < chunks.size())
            EXPECT_EQ(chunks[i].data.size(), 65535u) << "IDAT " << i;
        else
            EXPECT_GT(chunks[i].data.size(), 0u);
        stream += chunks[i].data;
    }

    // Rows top to bottom, each the Sub filter byte and the samples less their left neighbour's.
    const std::string rows = inflateAll(stream);
    const std::size_t rowSize = 1 + 3 * static_cast<std::size_t>(bitmap.width);
    ASSERT_EQ(rows.size(), rowSize * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(rows.data()) + y * rowSize;
        ASSERT_EQ(row[0], 1) << "row " << y;
        std::vector<std::uint8_t> unfiltered(row + 1, row + rowSize);
        for (std::size_t i = 3; i < unfiltered.size(); ++i)
            unfiltered[i] = static_cast<std::uint8_t>(unfiltered[i] + unfiltered[i - 3]);
        ASSERT_TRUE(std::equal(unfiltered.begin(), unfiltered.end(), bitmap.row(y))) << "row " << y;
    }

    // And deflated with the agreed settings: level 7, 32 KiB window, memory level 8.
    EXPECT_EQ(stream, deflateLevel7(rows));
}

Bitmap coloured(int width, int height)
{
    Bitmap bitmap(width, height);
    for (std::size_t i = 0; i < bitmap.rgb.size(); ++i)
        bitmap.rgb[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bitmap;
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriterTest,
    // 1.4 MB of noise does not shrink: at least 22 chunks of 65535 bytes.
    testing::Values(PngCase { "Noise890x528", test::noisePicture(890, 528), 22 },
        PngCase { "Chart890x528", test::chartPicture(890, 528), 1 }, PngCase { "White", Bitmap(40, 30), 1 },
        PngCase { "OneColumn", coloured(1, 5), 1 }, PngCase { "OneRow", coloured(7, 1), 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngWriter, ReplacesAnExistingFile)
{
    TempFolder dir;
    const std::string path = dir / "chart.png";
    writePng(test::noisePicture(300, 300), path);
    writePng(Bitmap(10, 10), path);
    const auto chunks = readChunks(readWholeFile(path)); // checks nothing is left of the first
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(bigEndian(chunks[0].data, 0), 10u);
}

TEST(PngWriter, FailuresToCreateOrWriteAreReported)
{
    TempFolder dir;
    const std::string missing = dir / "no such folder/chart.png";
    EXPECT_ERROR_MESSAGE(
        writePng(Bitmap(4, 4), missing), "Cannot create file \"" + missing + "\". No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(dir / "no such folder"));

    // A full disk: /dev/full opens but every write fails. Small and large pictures, so the
    // failure comes both from the final flush and from the middle of the stream.
    for (const Bitmap& bitmap : { Bitmap(4, 4), test::noisePicture(890, 528) }) {
        EXPECT_ERROR_MESSAGE(writePng(bitmap, "/dev/full"), "Stream write error");
    }
}

} // namespace
