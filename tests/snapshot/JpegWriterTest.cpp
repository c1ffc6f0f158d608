#include "snapshot/JpegWriter.h"

#include "ChartPicture.h"
#include "ErrorMessage.h"
#include "TempFolder.h"
#include "base/Error.h"
#include "base/FileIo.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <jerror.h>
#include <string>
#include <vector>

using namespace tarnwick;
using tarnwick::test::TempFolder;

namespace {

struct JumpingErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

extern "C" void jumpBack(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JumpingErrors*>(cinfo->err)->jump, 1);
}

// What the decoder reports of a JPEG file, and its pixels.
struct Decoded {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
    int sampling[3][2] = {};
    bool progressive = false, multipleScans = false, arithmetic = false;
    unsigned restartInterval = 0;
    bool jfif = false;
    int jfifMajor = 0, jfifMinor = 0, densityUnit = -1, xDensity = 0, yDensity = 0;
    std::vector<std::vector<unsigned>> quantTables;
    std::vector<std::vector<unsigned>> huffmanTables; // bits then values, DC0 AC0 DC1 AC1
    std::vector<unsigned char> rgb;
};

std::vector<unsigned> huffman(const JHUFF_TBL* table)
{
    std::vector<unsigned> out;
    if (!table)
        return out;
    int count = 0;
    for (int i = 1; i <= 16; ++i) {
        out.push_back(table->bits[i]);
        count += table->bits[i];
    }
    for (int i = 0; i < count; ++i)
        out.push_back(table->huffval[i]);
    return out;
}

std::vector<std::vector<unsigned>> huffmanSet(JHUFF_TBL* const* dc, JHUFF_TBL* const* ac)
{
    return { huffman(dc[0]), huffman(ac[0]), huffman(dc[1]), huffman(ac[1]) };
}

std::vector<std::vector<unsigned>> quantSet(JQUANT_TBL* const* tables)
{
    std::vector<std::vector<unsigned>> out;
    for (int t = 0; t < 2; ++t) {
        std::vector<unsigned> values;
        if (tables[t])
            values.assign(tables[t]->quantval, tables[t]->quantval + DCTSIZE2);
        out.push_back(values);
    }
    return out;
}

Decoded decode(const std::string& path)
{
    Decoded d;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return d;
    jpeg_decompress_struct cinfo {};
    JumpingErrors errors {};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpBack;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        d.ok = false;
        return d;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    d.width = static_cast<int>(cinfo.image_width);
    d.height = static_cast<int>(cinfo.image_height);
    d.components = cinfo.num_components;
    d.colourSpace = cinfo.jpeg_color_space;
    for (int c = 0; c < cinfo.num_components && c < 3; ++c) {
        d.sampling[c][0] = cinfo.comp_info[c].h_samp_factor;
        d.sampling[c][1] = cinfo.comp_info[c].v_samp_factor;
    }
    d.progressive = cinfo.progressive_mode;
    d.multipleScans = jpeg_has_multiple_scans(&cinfo);
    d.arithmetic = cinfo.arith_code;
    d.restartInterval = cinfo.restart_interval;
    d.jfif = cinfo.saw_JFIF_marker;
    d.jfifMajor = cinfo.JFIF_major_version;
    d.jfifMinor = cinfo.JFIF_minor_version;
    d.densityUnit = cinfo.density_unit;
    d.xDensity = cinfo.X_density;
    d.yDensity = cinfo.Y_density;
    d.quantTables = quantSet(cinfo.quant_tbl_ptrs);
    d.huffmanTables = huffmanSet(cinfo.dc_huff_tbl_ptrs, cinfo.ac_huff_tbl_ptrs);

    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = d.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * d.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    d.ok = true;
    return d;
}

// The tables a compressor holds after jpeg_set_defaults and jpeg_set_quality(90, baseline).
Decoded expectedTables()
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    Decoded d;
    d.quantTables = quantSet(cinfo.quant_tbl_ptrs);
    d.huffmanTables = huffmanSet(cinfo.dc_huff_tbl_ptrs, cinfo.ac_huff_tbl_ptrs);
    jpeg_destroy_compress(&cinfo);
    return d;
}

// The markers of a JPEG stream in order, skipping segment bodies and entropy-coded data.
std::vector<int> markers(const std::string& bytes)
{
    std::vector<int> found;
    std::size_t at = 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    while (at + 1 < bytes.size()) {
        if (byte(at) != 0xFF) {
            found.push_back(-1); // stray byte where a marker should be
            return found;
        }
        const int marker = byte(at + 1);
        found.push_back(marker);
        at += 2;
        if (marker == 0xD8 || marker == 0xD9)
            continue;
        const std::size_t length = byte(at) << 8 | byte(at + 1);
        at += length;
        if (marker == 0xDA) {
            // Entropy-coded data ends at the first 0xFF not followed by a stuffed 0 or a restart.
            while (at + 1 < bytes.size()
                && !(
                    byte(at) == 0xFF && byte(at + 1) != 0 && !(byte(at + 1) >= 0xD0 && byte(at + 1) <= 0xD7)))
                ++at;
        }
    }
    return found;
}

double meanAbsoluteError(const std::vector<unsigned char>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

TEST(JpegWriter, WritesBaselineJfifOfQuality90)
{
    TempFolder dir;
    const std::string path = dir / "chart.jpg";
    const Bitmap bitmap = test::chartPicture(890, 528);
    writeJpeg(bitmap, path);

    const std::string bytes = readWholeFile(path);
    // SOI, APP0 (JFIF), two DQT, SOF0, four DHT, one SOS, EOI: one baseline scan, nothing else.
    EXPECT_EQ(markers(bytes),
        (std::vector<int> { 0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9 }));

    const Decoded d = decode(path);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 890);
    EXPECT_EQ(d.height, 528);
    EXPECT_EQ(d.components, 3);
    EXPECT_EQ(d.colourSpace, JCS_YCbCr);
    EXPECT_EQ(d.sampling[0][0], 2);
    EXPECT_EQ(d.sampling[0][1], 2);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(d.sampling[c][0], 1);
        EXPECT_EQ(d.sampling[c][1], 1);
    }
    EXPECT_FALSE(d.progressive);
    EXPECT_FALSE(d.multipleScans);
    EXPECT_FALSE(d.arithmetic);
    EXPECT_EQ(d.restartInterval, 0u);
    EXPECT_TRUE(d.jfif);
    EXPECT_EQ(d.jfifMajor, 1);
    EXPECT_EQ(d.jfifMinor, 1);
    EXPECT_EQ(d.densityUnit, 0);
    EXPECT_EQ(d.xDensity, 1);
    EXPECT_EQ(d.yDensity, 1);

    // Quality 90 tables and the standard Huffman tables (no optimised coding).
    const Decoded expected = expectedTables();
    EXPECT_EQ(d.quantTables, expected.quantTables);
    EXPECT_EQ(d.huffmanTables, expected.huffmanTables);
    EXPECT_EQ(d.quantTables[0][0], 3u) << "libjpeg's luminance DC at quality 90";

    // Close to the picture: small mean error, and the white page stays white.
    ASSERT_EQ(d.rgb.size(), bitmap.rgb.size());
    EXPECT_LT(meanAbsoluteError(d.rgb, bitmap.rgb), 2.0);
    int worstWhite = 0;
    for (int y = 100; y < 108; ++y)
        for (int x = 0; x < 16 * 3; ++x) // the left margin, clear of grid and labels
            worstWhite = std::max(worstWhite, 255 - int(d.rgb[(static_cast<std::size_t>(y) * 890) * 3 + x]));
    EXPECT_LE(worstWhite, 1);
}

TEST(JpegWriter, KeepsColoursOfAPlainPicture)
{
    // Uniform blocks of colour survive quality 90 almost exactly, whatever the size.
    Bitmap bitmap(37, 21);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            std::uint8_t* p = bitmap.row(y) + x * 3;
            const bool blue = y < 16;
            p[0] = blue ? 0x45 : 0xC0;
            p[1] = blue ? 0x72 : 0xC0;
            p[2] = blue ? 0xA7 : 0xC0;
        }
    TempFolder dir;
    writeJpeg(bitmap, dir / "plain.jpg");
    const Decoded d = decode(dir / "plain.jpg");
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 37);
    ASSERT_EQ(d.height, 21);
    auto at = [&](int x, int y, int c) { return int(d.rgb[(static_cast<std::size_t>(y) * 37 + x) * 3 + c]); };
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(at(5, 5, c), bitmap.row(5)[15 + c], 3);
        EXPECT_NEAR(at(30, 20, c), 0xC0, 3);
    }
}

TEST(JpegWriter, ReportsLibjpegErrorsByCode)
{
    TempFolder dir;
    const std::string path = dir / "empty.jpg";
    EXPECT_ERROR_MESSAGE(writeJpeg(Bitmap(0, 4), path), "JPEG error #" + std::to_string(JERR_EMPTY_IMAGE));
    EXPECT_ERROR_MESSAGE(
        writeJpeg(Bitmap(70000, 1), path), "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG));
    // Nothing is left of a picture that could not be made, not even an empty file.
    EXPECT_FALSE(fileExists(path));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(JpegWriter, FailuresToCreateOrWriteAreReported)
{
    TempFolder dir;
    // Creation comes first: a picture libjpeg would refuse still gives the create error.
    const std::string missing = dir / "gone/chart.jpg";
    for (const Bitmap& bitmap : { Bitmap(8, 8), Bitmap(0, 8) }) {
        EXPECT_ERROR_MESSAGE(
            writeJpeg(bitmap, missing), "Cannot create file \"" + missing + "\". No such file or directory");
    }
    EXPECT_ERROR_MESSAGE(writeJpeg(test::chartPicture(890, 528), "/dev/full"), "Stream write error");
}

} // namespace
