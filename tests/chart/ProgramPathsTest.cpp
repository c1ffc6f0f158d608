#include "chart/ProgramPaths.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ProgramPaths, BuiltFromTheProgramFolder)
{
    EXPECT_EQ(jsFolderPath("/opt/tarnwick"), "/opt/tarnwick/js");
    EXPECT_EQ(chartPagePath("/opt/tarnwick"), "/opt/tarnwick/js/Battery-Volts.htm");
    EXPECT_EQ(joinedChartPagePath("/opt/tarnwick"), "/opt/tarnwick/js/Battery-Volts.htm");
    EXPECT_EQ(overrideTemplatePath("/opt/tarnwick"), "/opt/tarnwick/js/highchart-template.htm");
    EXPECT_EQ(mergedLogPath("/opt/tarnwick"), "/opt/tarnwick/js/New.csv");
    EXPECT_EQ(recoveredTemplatePath("/opt/tarnwick"), "/opt/tarnwick/highchart-template.htm");
}

TEST(ProgramPaths, OnlyTheFirstDoubledSeparatorOfThePagePathBecomesOne)
{
    EXPECT_EQ(chartPagePath("/"), "/js/Battery-Volts.htm");
    EXPECT_EQ(joinedChartPagePath("/"), "//js/Battery-Volts.htm");
    EXPECT_EQ(mergedLogPath("/"), "//js/New.csv");
    EXPECT_EQ(overrideTemplatePath("/"), "//js/highchart-template.htm");
    EXPECT_EQ(chartPagePath("//net//share"), "/net//share/js/Battery-Volts.htm");
}

TEST(ProgramPaths, FileNamePart)
{
    EXPECT_EQ(fileNamePart("/media/sd/LOG0001.CSV"), "LOG0001.CSV");
    EXPECT_EQ(fileNamePart("LOG0001.CSV"), "LOG0001.CSV");
    EXPECT_EQ(fileNamePart("/media/sd/"), "");
}

} // namespace
} // namespace tarnwick
