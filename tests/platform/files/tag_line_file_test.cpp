#include "platform/files/tag_line_file.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/files/io_error.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(TagInnerText, TakesTextBetweenFirstCloseAndNextOpen) {
    struct Case {
        const char* line;
        const char* value;
    } cases[] = {
        {"<Program_Name>My App</Program_Name>", "My App"},
        {"junk <Program_Name>My App</Program_Name>", "My App"},
        {"<Some_Tag>a>b<c</Some_Tag>", "ab"},
        {"no tag at all", ""},
        {"<Open>rest of line", "rest of line"},
        {"<Block>", ""},
        {"<Empty></Empty>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagInnerText(c.line), c.value) << c.line;
}

TEST(ContainsNoCase, FoldsAsciiLettersOnly) {
    struct Case {
        const char* text;
        const char* needle;
        long pos;
    } cases[] = {
        {"<site_name>x", "<Site_Name>", 1},
        {"ab<SITE_NAME>", "<site_name>", 3},
        {"anything", "", -1},
        {"", "", -1},
        {"ab", "abc", -1},
        {"Привет", "привет", -1},  // Cyrillic is not folded
        {"xxПривет", "Привет", 3},
        {"\xE9t\xE9", "\xC9T\xC9", -1},  // neither are accented Latin letters
        {"aaab", "aab", 2},
        {"aAaAb", "AAB", 3},   // candidates of both cases, in order
        {"xyzABC", "abc", 4},  // at the very end
        {"abcab", "ABD", -1},
        {"<a><B>", "<b>", 4},  // a first character without case
        {"Aa", "a", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PosNoCase(c.text, c.needle), c.pos) << c.text << " / " << c.needle;
        EXPECT_EQ(ContainsNoCase(c.text, c.needle), c.pos > 0) << c.text << " / " << c.needle;
    }
}

TEST(SplitLines, FollowsTheCrLfRules) {
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n\nb", {"a", "", "b"}},
        {"a\rb", {"ab"}},
        {"a\nb", {"a\nb"}},
        {"", {}},
        {"\r\n", {""}},
        {"x", {"x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

// The rule byte by byte: a CR is dropped and marks the next byte, an LF after a CR ends the line
// (the mark stays), any other byte is kept and clears the mark.
Lines SplitLinesByteByByte(std::string_view text) {
    Lines lines;
    std::string current;
    bool sawCr = false;
    for (const char c : text) {
        if (c == '\r') {
            sawCr = true;
        } else if (c == '\n' && sawCr) {
            lines.push_back(std::move(current));
            current.clear();
        } else {
            sawCr = false;
            current.push_back(c);
        }
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

// SplitLines takes a line at a time where it can; every mix of CRs, LFs and text splits as the
// byte rule does.
TEST(SplitLines, EveryMixSplitsAsTheByteRule) {
    const char bytes[] = {'a', '\r', '\n', '\xC3'};
    std::uint32_t seed = 12345;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int length = round % 40;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            text.push_back(bytes[(seed >> 16) % 4]);
        }
        ASSERT_EQ(SplitLines(text), SplitLinesByteByByte(text)) << testing::PrintToString(text);
    }
}

TEST(TagLineFileRoundTrip, ListsComeBackExceptAnEmptyLastLine) {
    support::TempFolder temp;
    const auto path = temp.path() / "list.txt";

    SaveListToFile(path, {"x", ""});
    EXPECT_EQ(LoadFileToString(path), "x\r\n");
    EXPECT_EQ(LoadFileToList(path), Lines{"x"});

    SaveListToFile(path, {"<A>1</A>", "", "<B>2</B>"});
    EXPECT_EQ(LoadFileToList(path), (Lines{"<A>1</A>", "", "<B>2</B>"}));

    SaveListToFile(path, {});
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_TRUE(LoadFileToList(path).empty());
}

TEST(TagLineFileRoundTrip, WholeFilesAreByteExactAndMissingOnesEmpty) {
    support::TempFolder temp;
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    SaveStringToFile(temp.path() / "bytes.bin", bytes);
    EXPECT_EQ(LoadFileToString(temp.path() / "bytes.bin"), bytes);
    EXPECT_EQ(LoadFileAsString(temp.path() / "BYTES.BIN"), bytes);  // found ignoring case
    EXPECT_EQ(LoadFileToString(temp.path() / "missing"), "");
    EXPECT_TRUE(LoadFileToList(temp.path() / "missing").empty());
}

TEST(TagLineFileRoundTrip, ReadFileOrThrowTellsMissingFromEmpty) {
    support::TempFolder temp;
    support::WriteFile(temp.path() / "empty.txt", "");
    support::WriteFile(temp.path() / "page.htm", "a\r\nb");
    EXPECT_EQ(ReadFileOrThrow(temp.path() / "empty.txt"), "");
    EXPECT_EQ(ReadFileOrThrow(temp.path() / "PAGE.htm"), "a\r\nb");
    EXPECT_THROW(ReadFileOrThrow(temp.path() / "missing"), IoError);
    EXPECT_THROW(ReadFileOrThrow(temp.path()), IoError);
}

TEST(TagLineFileRoundTrip, WriterKeepsAnExistingFilesSpelling) {
    support::TempFolder temp;
    SaveStringToFile(temp.path() / "Prefs.ini", "old");
    SaveStringToFile(temp.path() / "prefs.INI", "new");
    EXPECT_EQ(LoadFileToString(temp.path() / "Prefs.ini"), "new");
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "prefs.INI"));
}

}  // namespace
}  // namespace platform
