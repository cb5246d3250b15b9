/*
 * Checks how RIS turns a name into a folder name, and how IsUsableName and SameFolder build on
 * that result.
 */
#include "product/ris.h"

#include <gtest/gtest.h>

namespace product {
namespace {

TEST(RIS, RemovesFolderBreakingCharactersThenOuterBlanks) {
    // Dots, commas, slashes, backslashes and colons are removed, then the outer blanks are trimmed
    // unless only blanks remain. For example, "  Tool 2.0 . " loses its dots to become "  Tool 20
    // " and then trims to "Tool 20".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Acme Soft", "Acme Soft"},
        {"Acme, Inc.", "Acme Inc"},
        {"  Tool 2.0 . ", "Tool 20"},
        {"a/b\\c:d", "abcd"},
        {"Name. ", "Name"},
        {"...", ""},
        {",", ""},
        {"   ", "   "},  // blanks only stay
        {" . ", "  "},   // what is left is blanks only
    };
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(RIS(name), folder) << '"' << name << '"';
}

TEST(RIS, UsableNamesAndSharedFolders) {
    EXPECT_FALSE(IsUsableName("..."));
    EXPECT_FALSE(IsUsableName(""));
    EXPECT_TRUE(IsUsableName("a."));
    // Two names share a folder when their RIS results match ignoring case, and a name is usable
    // only when its RIS result is not empty.
    EXPECT_TRUE(SameFolder("Acme, Inc.", "ACME INC"));
    EXPECT_TRUE(SameFolder(" Tool", "Tool. "));
    EXPECT_FALSE(SameFolder("Tool 1", "Tool 2"));
}

}  // namespace
}  // namespace product
