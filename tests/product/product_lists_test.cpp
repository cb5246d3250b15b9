/*
 * Checks the fixed lists the product editor offers: their sizes and end entries, the grouping of
 * category classes, the year list built from a given year, and the mapping of system captions to
 * file names and short names.
 */
#include "product/product_lists.h"

#include <gtest/gtest.h>

namespace product {
namespace {

TEST(ProductLists, SizesAndEnds) {
    EXPECT_EQ(CurrencyCodes().size(), 163u);
    EXPECT_EQ(CurrencyCodes().front(), "AED");
    EXPECT_EQ(CurrencyCodes().back(), "ZWD");
    EXPECT_EQ(OperatingSystems().size(), 33u);
    EXPECT_EQ(BuiltInLanguages().size(), 9u);
    EXPECT_EQ(DayEntries().size(), 32u);
    EXPECT_EQ(MonthEntries().size(), 13u);
    EXPECT_EQ(UsStateNames().size(), 49u);
    EXPECT_EQ(UsStateNames().front(), "Alaska");
    EXPECT_EQ(UsStateNames().back(), "Wyoming");
    EXPECT_EQ(SpecificCategories().size(), 11u);
}

TEST(ProductLists, CategoryClassGroupsHaveTheirCounts) {
    const std::vector<std::pair<std::string, int>> groups{
        {"Audio & Multimedia", 12},    {"Business", 12},
        {"Communications", 11},        {"Desktop", 13},
        {"Development", 12},           {"Education", 10},
        {"Games & Entertainment", 14}, {"Graphic Apps", 10},
        {"Home & Hobby", 11},          {"Network & Internet", 13},
        {"Security & Privacy", 7},     {"Servers", 7},
        {"System Utilities", 13},      {"Web Development", 10}};
    // The fourteen group counts sum to 155, so each group must sit in one unbroken run, in this
    // order. rfind at position 0 tests that an entry starts with "Group::".
    ASSERT_EQ(CategoryClasses().size(), 155u);
    std::size_t at = 0;
    for (const auto& [group, count] : groups) {
        for (int i = 0; i < count; ++i, ++at) {
            EXPECT_EQ(CategoryClasses()[at].rfind(group + "::", 0), 0u) << CategoryClasses()[at];
        }
    }
    EXPECT_EQ(CategoryClasses().front(), "Audio & Multimedia::Audio Encoders/Decoders");
}

TEST(ProductLists, YearsRunFromThisYearDownTo1997) {
    // A "Year" placeholder comes first, then 2026 down to 1997: thirty years plus the placeholder
    // gives 31 entries.
    const Entries years = YearEntries(2026);
    EXPECT_EQ(years.front(), "Year");
    EXPECT_EQ(years[1], "2026");
    EXPECT_EQ(years.back(), "1997");
    EXPECT_EQ(years.size(), 31u);
}

TEST(ProductLists, OperatingSystemNames) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"Windows 3.1x", "Win 3.1x", "3.x"},
        {"Windows 95", "Win95", "95"},
        {"Windows ME", "WinME", "ME"},
        {"Windows NT 4.x", "WinNT 4.x", "NT4"},
        {"Windows 2000", "Windows2000", "2000"},
        {"Windows 2003", "Windows2003", "2003"},
        {"Windows CE", "Windows CE", "CE"},
        {"OS/2 Warp 4", "OS/2 Warp 4", "OS/2 Warp 4"},
        {"Linux", "Linux", "Linux"}};
    // Captions with no special name, such as "Linux" here, come back unchanged from both
    // functions.
    for (const auto& [caption, pad, shortName] : cases) {
        EXPECT_EQ(OsPadName(caption), pad) << caption;
        EXPECT_EQ(OsShortName(caption), shortName) << caption;
    }
}

}  // namespace
}  // namespace product
