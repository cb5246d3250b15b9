#include "platform/text/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/fixed_clock.h"

namespace platform {
namespace {

struct Pair {
    const char* in;
    const char* out;
};

TEST(Trimming, SpacesOnlyAndAllSpaceTextsKept) {
    const struct {
        const char* in;
        const char* leading;
        const char* trailing;
    } cases[] = {
        {"   ", "   ", "   "},
        {"", "", ""},
        {"  a b  ", "a b  ", "  a b"},
        {"\t a \t", "\t a \t", "\t a \t"},  // only byte 32 counts as a space
        {"x", "x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimLeadingSpaces(c.in), c.leading) << "[" << c.in << "]";
        EXPECT_EQ(TrimTrailingSpaces(c.in), c.trailing) << "[" << c.in << "]";
    }
}

TEST(CollapseSpacesW, EveryRunBecomesOneSpace) {
    const Pair cases[] = {
        {"  a   b  ", " a b "},
        {"a b", "a b"},
        {"    ", " "},
        {"", ""},
        {"\xD0\xB0  \xD0\xB1", "\xD0\xB0 \xD0\xB1"},
        {"a\t\t b", "a\t\t b"},
    };
    for (const Pair& p : cases)
        EXPECT_EQ(CollapseSpacesW(p.in), p.out) << p.in;
}

TEST(FirstCommaItems, LimitsAndTrimming) {
    const struct {
        const char* in;
        int limit;
        const char* out;
    } cases[] = {
        {"a, b, c, d", 3, "a, b"},
        {"a, b", 3, "a, b"},
        {"a, b, ", 5, "a, b"},  // one trailing space, then one comma
        {"a,b,,", 9, "a,b,"},
        {"a, b, c", 2, "a"},
        {"word, other", 1, "w"},
        {"word", 0, "w"},
        {"word", -5, "w"},
        {"\xD0\xB6\xD0\xB8, b", 1, "\xD0\xB6"},  // a whole character, not a byte
        {", x", 2, ""},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstCommaItems(c.in, c.limit), c.out) << c.in << " / " << c.limit;
    }
}

TEST(Case, CapitalizeFirstAndCyrillicUpperCase) {
    const Pair capitalize[] = {
        {"hELLO wORLD", "Hello world"},
        {"", ""},
        {"1ABC", "1abc"},
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},
    };
    for (const Pair& p : capitalize)
        EXPECT_EQ(CapitalizeFirst(p.in), p.out) << p.in;

    const Pair upper[] = {
        // а..п, р..я and ё become their capitals
        {"\xD0\xB0\xD0\xBF\xD1\x80\xD1\x8F\xD1\x91", "\xD0\x90\xD0\x9F\xD0\xA0\xD0\xAF\xD0\x81"},
        {"abc \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         "ABC \xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2"},
        // capitals, other letters and stray bytes are left alone
        {"\xD0\x90\xC3\xA9\xD1\x9E\xD1", "\xD0\x90\xC3\xA9\xD1\x9E\xD1"},
        {"\xB0\xD1", "\xB0\xD1"},
        {"", ""},
    };
    for (const Pair& p : upper)
        EXPECT_EQ(UpperCaseCyr(p.in), p.out) << p.in;
}

TEST(CharacterSets, ByWholeCharacters) {
    EXPECT_TRUE(ConsistsOfChars("", "abc"));
    EXPECT_TRUE(ConsistsOfChars("12.50", "0123456789."));
    EXPECT_FALSE(ConsistsOfChars("12,50", "0123456789."));
    EXPECT_FALSE(ConsistsOfChars("a", ""));
    EXPECT_TRUE(ConsistsOfChars("\xD0\xB4\xD0\xB0", "\xD0\xB0\xD0\xB4"));
    // д and а share a first byte with б; a character is only in the set whole.
    EXPECT_FALSE(ConsistsOfChars("\xD0\xB1", "\xD0\xB0\xD0\xB4"));
    EXPECT_FALSE(ConsistsOfChars("\xD0", "\xD0\xB0"));

    EXPECT_EQ(KeepChars("+1 (555) 123-4567", "0123456789"), "15551234567");
    EXPECT_EQ(KeepChars("\xD0\xB0x\xD0\xB1y\xD0\xB0", "\xD0\xB0y"), "\xD0\xB0y\xD0\xB0");
    EXPECT_EQ(KeepChars("abc", ""), "");
}

TEST(ExtractInteger, DigitsAnywhereAndSaturatesAtTheLimits) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* in;
        std::int64_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"1,234 downloads", 1234},
        {"-12a3", -123},
        {"a-12", 12},  // only a leading minus counts
        {"v1.2.3", 123},
        {"007", 7},
        {"2147483648", 2147483648},
        {"9223372036854775807", max},
        {"9223372036854775808", max},
        {"99999999999999999999999", max},
        {"-9223372036854775807", -max},
        {"-9223372036854775808", min},
        {"-9223372036854775809", min},
        {"-99999999999999999999999", min},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractInteger(c.in), c.value) << c.in;
}

using support::FixedClock;

DateTime At(int year, int month, int day, double secondsOfDay) {
    return EncodeDate(year, month, day) + secondsOfDay / 86400.0;
}

TEST(MakeBoundary, HyphensAndTheTimeToTheMillisecond) {
    const std::string hyphens(29, '-');
    EXPECT_EQ(MakeBoundary(FixedClock(At(2026, 12, 5, 16 * 3600 + 7 * 60 + 9.045))),
              hyphens + "120526160709045");
    EXPECT_EQ(MakeBoundary(FixedClock(At(2000, 1, 2, 0))), hyphens + "010200000000000");
    // A moment a fraction before midnight rounds into the next day, never to "24".
    EXPECT_EQ(MakeBoundary(FixedClock(At(2026, 12, 31, 86400 - 0.0004))),
              hyphens + "010127000000000");

    const std::string live = MakeBoundary();
    ASSERT_EQ(live.size(), 44u);
    EXPECT_EQ(live.substr(0, 29), hyphens);
    EXPECT_EQ(live.find_first_not_of("0123456789", 29), std::string::npos);
}

TEST(RichEditTextLength, CountsCharactersWithoutLineBreaks) {
    EXPECT_EQ(RichEditTextLength({}), 0u);
    EXPECT_EQ(RichEditTextLength({"abc", "", "de"}), 5u);
    EXPECT_EQ(RichEditTextLength({"\xD0\xBF\xD1\x80\xD0\xB8", "\xE2\x82\xAC!"}), 5u);
}

}  // namespace
}  // namespace platform
