#include "platform/text/encoding.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

TEST(Encoding, Cp1252RoundTripsThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\x99\xE9"), "€™é");
}

TEST(Encoding, WhatCp1252CannotHoldBecomesAReference) {
    EXPECT_EQ(Utf8ToCp1252("Привет €"), "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090; \x80");
    EXPECT_EQ(Utf8ToCp1252("😀"), "&#128512;");
}

TEST(Encoding, ForeignTextIsConvertedLineByLine) {
    // A file of the Windows program: a UTF-8 section after a code-page one.
    const std::string mixed = "caf\xE9\r\nна русском\r\n\xFFx";
    EXPECT_EQ(ToUtf8(mixed), "café\r\nна русском\r\nÿx");
    EXPECT_EQ(ToUtf8("\xEF\xBB\xBFplain"), "plain");
    EXPECT_EQ(ToUtf8("already ü"), "already ü");
}

TEST(Encoding, ValidityChecks) {
    for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF5\x80\x80\x80", "a\x80"}) {
        EXPECT_FALSE(IsValidUtf8(bad)) << testing::PrintToString(bad);
    }
    EXPECT_TRUE(IsValidUtf8("ascii Ω 😀"));
    // Inside long ASCII runs, read eight bytes at a time, at every place of the word.
    for (std::size_t before = 0; before < 18; ++before) {
        const std::string ascii(before, 'a');
        for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\x80", "\xFF"}) {
            EXPECT_FALSE(IsValidUtf8(ascii + bad + std::string(9, 'z'))) << before;
            EXPECT_FALSE(IsValidUtf8(ascii + bad)) << before;
        }
        EXPECT_TRUE(IsValidUtf8(ascii + "Ω😀" + std::string(before, 'z'))) << before;
    }
}

TEST(Encoding, CountingAndCuttingNeverSplitACharacter) {
    const std::string text = "aé€😀b";  // 1 + 2 + 3 + 4 + 1 bytes
    EXPECT_EQ(Utf8Length(text), 5u);
    EXPECT_EQ(Utf8Left(text, 3), "aé€");
    EXPECT_EQ(Utf8Left(text, 99), text);
    EXPECT_EQ(Utf8Mid(text, 2, 2), "€😀");
    EXPECT_EQ(Utf8CutBytes(text, 2), "a");  // inside é
    EXPECT_EQ(Utf8CutBytes(text, 3), "aé");
    EXPECT_EQ(Utf8CutBytes(text, 8), "aé€");  // inside 😀
    EXPECT_EQ(Utf8CutBytes(text, 0), "");
}

}  // namespace
}  // namespace platform::text
