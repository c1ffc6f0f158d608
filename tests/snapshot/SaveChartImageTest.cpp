#include "snapshot/SaveChartImage.h"

#include "ChartPicture.h"
#include "ErrorMessage.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "base/FileIo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

using namespace tarnwick;
using tarnwick::test::TempFolder;

namespace {

class FakeView : public ChartView {
public:
    explicit FakeView(bool document, int width = 89, int height = 52)
        : document_(document)
        , width_(width)
        , height_(height)
    {
    }
    bool hasDocument() const override { return document_; }
    Bitmap drawDocument() override
    {
        ++draws;
        return test::chartPicture(width_, height_);
    }
    int draws = 0;

private:
    bool document_;
    int width_, height_;
};

enum class Format { None, Jpeg, Png };

Format formatOf(const std::string& path)
{
    if (!std::filesystem::exists(path))
        return Format::None;
    const std::string bytes = readWholeFile(path);
    if (bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0)
        return Format::Png;
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0)
        return Format::Jpeg;
    ADD_FAILURE() << path << " is neither PNG nor JPEG";
    return Format::None;
}

TEST(SaveChartImage, ExtensionIsTheTextFromTheLastDot)
{
    EXPECT_EQ(pictureExtension("/home/me/chart.jpg"), ".jpg");
    EXPECT_EQ(pictureExtension("/home/me/chart.old.PNG"), ".PNG");
    EXPECT_EQ(pictureExtension("/home/me/chart."), ".");
    EXPECT_EQ(pictureExtension("/home/me/.png"), ".png");
    EXPECT_EQ(pictureExtension("/home/me/chart"), "");
    EXPECT_EQ(pictureExtension("/tmp/run.2/chart"), "");
    EXPECT_EQ(pictureExtension("/tmp/run.2/"), "");
    EXPECT_EQ(pictureExtension(""), "");
}

struct ExtensionCase {
    const char* name; // the file name inside the test's folder
    Format format; // None: refused with a message naming the two kinds
};

class SaveChartImageExtension : public testing::TestWithParam<ExtensionCase> { };

TEST_P(SaveChartImageExtension, ChoosesTheFormatByExtensionAlone)
{
    TempFolder dir;
    std::filesystem::create_directory(dir / "run.2");
    const std::string path = dir / GetParam().name;
    FakeView view(true);
    if (GetParam().format == Format::None) {
        try {
            SaveChartImage(view, path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                "Cannot save picture \"" + path
                    + "\". A picture is saved as JPEG (.jpg, .jpeg) or PNG (.png)");
        }
        EXPECT_EQ(view.draws, 0);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "run.2")) << "nothing written";
        return;
    }
    SaveChartImage(view, path);
    EXPECT_EQ(view.draws, 1);
    EXPECT_EQ(formatOf(path), GetParam().format);
    EXPECT_EQ(test::temporaryFilesIn(dir.path()), std::vector<std::string> {});
}

INSTANTIATE_TEST_SUITE_P(Names, SaveChartImageExtension,
    testing::Values(ExtensionCase { "run.2/chart.jpg", Format::Jpeg },
        ExtensionCase { "run.2/chart.JPG", Format::Jpeg }, ExtensionCase { "run.2/chart.Jpg", Format::Jpeg },
        ExtensionCase { "run.2/chart.png", Format::Png }, ExtensionCase { "run.2/chart.PNG", Format::Png },
        ExtensionCase { "run.2/chart.Png", Format::Png }, ExtensionCase { "run.2/chart.jpeg", Format::Jpeg },
        ExtensionCase { "run.2/chart.JPEG", Format::Jpeg }, ExtensionCase { "run.2/chart.bmp", Format::None },
        ExtensionCase { "run.2/chart.gif", Format::None },
        ExtensionCase { "run.2/chart.jpg.txt", Format::None }, ExtensionCase { "run.2/chart", Format::None },
        ExtensionCase { "run.2/chart.png ", Format::None }),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(SaveChartImage, WithoutADocumentDoesNothing)
{
    TempFolder dir;
    FakeView view(false);
    SaveChartImage(view, dir / "chart.png");
    SaveChartImage(view, dir / "missing/chart.jpg");
    EXPECT_EQ(view.draws, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SaveChartImage, PictureHasTheViewsSizeAndReplacesAnEarlierOne)
{
    TempFolder dir;
    const std::string path = dir / "Battery-Volts.png";
    FakeView big(true, 890, 528), small(true, 300, 200);
    SaveChartImage(big, path);
    const auto bigSize = std::filesystem::file_size(path);
    SaveChartImage(small, path);
    const std::string bytes = readWholeFile(path);
    EXPECT_LT(bytes.size(), bigSize);
    // IHDR width and height of the second picture.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x01\x2C\0\0\0\xC8", 8));
}

TEST(SaveChartImage, FullDiskLeavesTheEarlierPictureWhole)
{
    TempFolder dir;
    for (const char* name : { "chart.png", "chart.jpg" }) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        test::writeFile(path, "the earlier picture");
        FakeView view(true, 890, 528);
        EXPECT_EQ(test::runWithFileSizeLimit(
                      4096, [&] { return test::thrownMessage([&] { SaveChartImage(view, path); }); }),
            "Cannot write file \"" + path + "\". File too large");
        EXPECT_EQ(test::readFile(path), "the earlier picture");
    }
    EXPECT_EQ(test::temporaryFilesIn(dir.path()), std::vector<std::string> {});
}

TEST(SaveChartImage, CreateFailuresNameTheFullPath)
{
    TempFolder dir;
    std::filesystem::create_directory(dir / "chart.png");
    std::filesystem::create_directory(dir / "chart.JPG");
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        { dir / "missing/chart.jpg", "No such file or directory" },
        { dir / "missing/chart.png", "No such file or directory" },
        { dir / "chart.png", "Is a directory" },
        { dir / "chart.JPG", "Is a directory" },
    };
    for (const auto& c : cases) {
        FakeView view(true);
        try {
            SaveChartImage(view, c.path);
            ADD_FAILURE() << c.path << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + c.path + "\". " + c.reason);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "chart.png"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "chart.JPG"));
}

} // namespace
