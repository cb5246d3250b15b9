/*
 * Tests placeholder expansion over bar-delimited tokens. ExpandTokens scans text for |...| tokens,
 * asks a resolver for each one and splices in the answer; TwoNames is the resolver most cases
 * share. MarkAsData and UnmarkData wrap page data so that a later expansion pass cannot see its
 * bars. The vocabulary functions map each checkbox and value-table member to a placeholder name
 * and back.
 */
#include "engine/steps/placeholders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/steps/placeholder_vocabulary.h"

namespace engine {
namespace {

// A resolver that knows two names; "|Page|" is page data holding bars.
ResolvedToken TwoNames(std::string_view token) {
    // Unknown tokens come back as their own text, which is how "|Unknown|" and the lowercase
    // "|name|" survive the table below.
    if (token == "|Name|")
        return {"Super Notes", false};
    if (token == "|Company|")
        return {"Acme", false};
    // The true flag marks the value as page data: with marking on, its bars are encoded away, so
    // the "|Company|" inside it is never expanded.
    if (token == "|Page|")
        return {"a|Company|b", true};
    if (token == "||")
        return {"||", false};
    return {std::string(token), false};
}

TEST(ExpandTokens, Table) {
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"|Name|", "Super Notes"},
        {"by |Company|: |Name|!", "by Acme: Super Notes!"},
        {"a|b", "a|b"},  // never closed
        {"a||b", "a||b"},
        {"|Unknown|", "|Unknown|"},
        {"|name|", "|name|"},  // names are case-sensitive
        {"x|Unknown|Name|", "x|Unknown|Name|"},
        {"|Name||Company|", "Super NotesAcme"},
        {"|Name|Company|", "Super NotesCompany|"},
    };
    // Scanning resumes after a token's closing bar, resolved or not. In "|Name|Company|" the bar
    // after Name is consumed, leaving "Company|". In "x|Unknown|Name|" the unresolved token's bar
    // is not reused, so "Name|" stays.
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandTokens(c.text, TwoNames, false), c.expanded) << c.text;
    }
}

// A resolved value is emitted as is: "|Outer|" gives "[|Company|]", not "[Acme]", so each text is
// scanned only once.
TEST(ExpandTokens, ValuesAreNotExpandedAgain) {
    auto resolve = [](std::string_view token) -> ResolvedToken {
        if (token == "|Outer|")
            return {"[|Company|]", false};
        return TwoNames(token);
    };
    EXPECT_EQ(ExpandTokens("|Outer|", resolve, false), "[|Company|]");
}

TEST(DataMarks, PageDataSurvivesAnotherExpansion) {
    // Marked, the page's bars are no longer placeholders.
    const std::string marked = ExpandTokens("<|Page|>", TwoNames, true);
    EXPECT_EQ(marked.find('|'), std::string::npos);
    const std::string again = ExpandTokens(marked, TwoNames, true);
    EXPECT_EQ(UnmarkData(again), "<a|Company|b>");

    // Marking must round-trip for any bytes, including empty text and bars alone, and marked text
    // must come through a marking expansion unchanged.
    const std::string texts[] = {"", "a|b", "||", std::string("\xFF|\xFF\x01", 4), "plain"};
    for (const std::string& text : texts) {
        EXPECT_EQ(UnmarkData(MarkAsData(text)), text);
        EXPECT_EQ(ExpandTokens(MarkAsData(text), TwoNames, true), MarkAsData(text));
    }
}

// Every checkbox index, and every value-table member from 0 through TextArea, must name a
// placeholder that maps back to the same value.
TEST(PlaceholderVocabulary, EveryCheckboxAndTableNameRoundTrips) {
    std::vector<std::string> seen;
    for (int i = 0; i < kCheckboxCount; ++i) {
        const auto box = static_cast<Checkbox>(i);
        const std::string name = CheckboxPlaceholder(box);
        ASSERT_TRUE(name.starts_with("|Chk") && name.ends_with("|")) << i;
        EXPECT_EQ(CheckboxFromPlaceholder(name), box) << name;
        seen.push_back(name);
    }
    for (int i = 0; i <= static_cast<int>(ValueTableMember::TextArea); ++i) {
        const auto member = static_cast<ValueTableMember>(i);
        const std::string name = ValueTablePlaceholder(member);
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(ValueTableFromPlaceholder(name), member) << name;
    }
    EXPECT_EQ(CheckboxPlaceholder(Checkbox::MSDOS), "|ChkMSDOS|");
    EXPECT_EQ(CheckboxPlaceholder(Checkbox::eSellerate), "|ChkeSellerate|");
    // Lookup is case-sensitive, and a near-miss value-table name yields no member.
    EXPECT_FALSE(CheckboxFromPlaceholder("|chkenglish|").has_value());
    EXPECT_FALSE(ValueTableFromPlaceholder("|OSSupportSelectM|").has_value());
}

// The site word counts in any letter case, but not when a space splits it; empty text is not the
// site.
TEST(IsNotWinSite, NameContainsWinSite) {
    EXPECT_FALSE(IsNotWinSite("WinSite"));
    EXPECT_FALSE(IsNotWinSite("The winsite archive"));
    EXPECT_TRUE(IsNotWinSite("Win Site"));
    EXPECT_TRUE(IsNotWinSite(""));
}

}  // namespace
}  // namespace engine
