#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathText, EveryNameSurvivesTheTripThroughQtText)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "plain", "/card/LOG0001.CSV" },
        { "UTF-8 accents and a four-byte character",
            "/donn\xc3\xa9"
            "es/M\xc3\xa4rz \xf0\x9f\x94\x8b.csv" },
        { "Latin-1 byte", "/card/M\xe4rz.csv" },
        { "cut-off UTF-8 character", "/card/\xe2\x82.csv" },
        { "overlong slash", "/card/\xc0\xaf.csv" },
        { "encoded surrogate", "/card/\xed\xa0\x80.csv" },
        { "past U+10FFFF", "/card/\xf4\x90\x80\x80.csv" },
        { "lone continuation bytes at the end", "/card/x\x80\xbf" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tarnwick::fromQtPath(tarnwick::toQtPath(c.bytes)), c.bytes);
    }
    // UTF-8 reads as the text it is, and Qt's text goes back as UTF-8.
    EXPECT_EQ(tarnwick::toQtPath("/M\xc3\xa4rz \xf0\x9f\x94\x8b"),
        QString::fromUtf8("/M\xc3\xa4rz \xf0\x9f\x94\x8b"));
    EXPECT_EQ(tarnwick::fromQtPath(QStringLiteral("/données")),
        "/donn\xc3\xa9"
        "es");
    // A byte that is not UTF-8 is told apart from the replacement character.
    EXPECT_NE(tarnwick::toQtPath("\xe4"), tarnwick::toQtPath("\xef\xbf\xbd"));
}

} // namespace
