/*
 * Tests the page-command layer: page normalisation, markup-tolerant matching with Unsmart, value
 * cleaning, argument splitting, whole command runs through RunPageCommands and RunSiteScript, and
 * the version search. Two randomised tests pit a faster routine against a reference on seeded
 * input: UnsmartInPlace against Unsmart, and FindVersionAfter against SlowFindVersion.
 * PageCommandsTest keeps its lists, custom values and options across Run calls within one test.
 */
#include "engine/steps/page_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/text_helpers.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

TEST(NormalisePageText, Table) {
    struct Case {
        std::string page;
        std::string text;
    };
    // Every non-empty result ends with one blank. LF and CR LF become blanks, and runs of blanks
    // and tabs shrink to one. &amp; is decoded once and only in lower case. Byte 0x1A ends the
    // text. A0 turns blank alone or after C2, but not after C3.
    const Case cases[] = {
        {"a\nb", "a b "},
        {"a\r\nb\r\n", "a b "},
        {"", ""},
        {"\n", " "},
        {"x&amp;y", "x&y "},
        {"&AMP; &quot;q&quot; &apos;", "&AMP; \"q\" ' "},
        {"&amp;quot;", "&quot; "},
        {"a\tb\rc", "a bc "},  // a CR without LF is dropped
        {"a   \t b", "a b "},
        {"  a", " a "},
        {"a\x1A"
         "b\nc",
         "a "},
        {"\xA0x", " x "},                 // a lone non-breaking space byte
        {"n\xC2\xA0m", "n m "},           // U+00A0 in UTF-8
        {"\xC3\xA0 la", "\xC3\xA0 la "},  // U+00E0 keeps its A0 byte
        {"a\x07"
         "b",
         "a\x07"
         "b "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalisePageText(c.page), c.text) << c.page;
    // The second argument lists extra bytes to treat as blanks; here LF, BEL and BS all fold into
    // one.
    EXPECT_EQ(NormalisePageText("a\x07\x08"
                                "b",
                                "\n\x07\x08"),
              "a b ");
}

TEST(Unsmart, Cases) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* result;
    };
    // Matching ignores case, blank runs and markup inside the match, and the matched span is
    // replaced by the pattern. A text that differs, or an unclosed tag, is left as it was.
    const Case cases[] = {
        {"Thank <b>you</b> now", "Thank you", "Thank you now"},
        {"THANK   you", "thank you", "thank you"},
        {"Th<i>an</i>k you!", "Thank you", "Thank you!"},
        {"Thank me", "Thank you", "Thank me"},
        {"Thanks you", "Thank you", "Thanks you"},  // an extra character ends the attempt
        {"tttThank you", "Thank you", "tttThank you"},
        {"ab<x", "ab", "ab<x"},    // "<" is the last character: nothing more is deleted
        {"ab<xy", "ab", "ab<xy"},  // no ">" follows
        {"a<b", "a<b", "a<b"},
        {"", "x", ""},
        {"abc", "", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unsmart(c.text, c.pattern), c.result) << c.text << " / " << c.pattern;
        std::string inPlace = c.text;
        UnsmartInPlace(inPlace, c.pattern);
        EXPECT_EQ(inPlace, c.result) << "in place: " << c.text << " / " << c.pattern;
    }
}

TEST(Unsmart, InPlaceAgreesWithACopy) {
    // A fixed seed makes any failing case repeat. The pattern uses only the first four alphabet
    // characters, "aAb ", so it never holds markup.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(0, 40);
    const std::string_view alphabet = "aAb <>\r";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string text, pattern;
        for (int k = length(rng); k > 0; --k)
            text += alphabet[pick(rng)];
        for (int k = 1 + length(rng) % 4; k > 0; --k)
            pattern += alphabet[pick(rng) % 4];
        std::string inPlace = text;
        UnsmartInPlace(inPlace, pattern);
        ASSERT_EQ(inPlace, Unsmart(text, pattern)) << "[" << text << "] [" << pattern << "]";
    }
}

TEST(Unsmart, CharacterAfterReplacementIsNotExamined) {
    // The "a" right after the first replacement is passed over; the next one is replaced.
    EXPECT_EQ(Unsmart("a<i>b</i>a<i>b</i>", "ab"), "aba<i>b</i>");
    EXPECT_EQ(Unsmart("a<i>b</i>xa<i>b</i>", "ab"), "abxab");
}

TEST(Unsmart, RepeatedMarkupGivesTheSameResult) {
    // Every "a" starts an attempt that walks over the same long run of markup.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "a<a";
    text += "> b";
    // Ten thousand characters of "a<a" markup must still leave just the pattern once the final ">
    // b" closes the tag.
    EXPECT_EQ(Unsmart(text, "a b"), "a b");
    std::string spaced;
    for (int i = 0; i < 3000; ++i)
        spaced += "a <i> ";
    spaced += "b";
    // The last "a <i> b" is 7 characters, 6 for "a <i> " and 1 for "b". It is replaced by "a b",
    // and the earlier runs stay as they were.
    EXPECT_EQ(Unsmart(spaced, "a b"), spaced.substr(0, spaced.size() - 7) + "a b");
    // Written over the text it reads, also once the walks switch to their tables.
    std::string inPlace = spaced;
    UnsmartInPlace(inPlace, "a b");
    EXPECT_EQ(inPlace, Unsmart(spaced, "a b"));
}

// Only the first word is kept, cut at &nbsp; or a bracket, so "[x" gives "". A value of only
// blanks comes back unchanged.
TEST(CleanExtractedValue, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {" 1.5 (new)", "1.5"}, {"2.0&nbsp;beta", "2.0"}, {"v3]", "v3"},  {"[x", ""},
        {"   ", "   "},        {"  a b  ", "a"},         {"7.1", "7.1"},
    };
    for (const auto& [value, clean] : cases)
        EXPECT_EQ(CleanExtractedValue(value), clean) << value;
}

// Marker is the text before the final " |CustomN|". Variable is N minus one for N from 1 to 10,
// and -1 for any other N, for lower-case "custom", or for a trailing blank. HasBlank is false when
// no blank separates marker and variable.
TEST(SplitVariableArgument, Rules) {
    EXPECT_EQ(SplitVariableArgument("name= x |Custom3|").Marker, "name= x");
    EXPECT_EQ(SplitVariableArgument("name= |Custom3|").Variable, 2);
    EXPECT_EQ(SplitVariableArgument("a |Custom10|").Variable, 9);
    EXPECT_EQ(SplitVariableArgument("a |Custom11|").Variable, -1);
    EXPECT_EQ(SplitVariableArgument("a |custom1|").Variable, -1);
    EXPECT_EQ(SplitVariableArgument("a |Custom1| ").Variable, -1);  // ends with a blank
    EXPECT_FALSE(SplitVariableArgument("|Custom1|").HasBlank);
}

class PageCommandsTest : public ::testing::Test {
  protected:
    FieldList names, values;
    ExtractedValues custom;
    PageCommandOptions options;

    // The members persist between calls, so custom values carry over within a test unless it
    // resets them.
    PageCommandsOutcome Run(const std::string& text, const std::vector<std::string>& commands) {
        return RunPageCommands(text, commands, names, values, custom, options);
    }
};

TEST_F(PageCommandsTest, MissSticksAndLaterCommandsStillRun) {
    // A miss sets the result to -1 and it stays there, yet later commands still run. RELOADHTML
    // restores the page, so "world" is then found.
    const auto out = Run("<p>Hello world</p> ", {"FINDTEXT", "absent", "ADDASLOGIN", "me",
                                                 "RELOADHTML", "", "FINDTEXT", "world"});
    EXPECT_EQ(out.CommandsResult, "-1");
    EXPECT_EQ(out.NewSiteLogin, "me");
    EXPECT_FALSE(out.NewSitePassword.has_value());
    EXPECT_EQ(out.WorkingText(), "world</p> ");
}

TEST_F(PageCommandsTest, FindingChain) {
    // Expand turns |Mark| into "id=" before the marker is searched. UNKNOWN is ignored and does
    // not cause a miss.
    options.Expand = [](const std::string& s) { return s == "|Mark|" ? std::string("id=") : s; };
    const auto out = Run(R"(<a href="/x?id=42&s=1">edit</a> <b>end</b> tail )",
                         {"FINDTEXT", "href", "FINDTEXTBEFORE", "<b>", "EXTRACTTEXT",
                          "|Mark| |Custom1|", "FINDTEXTCUTBEFORE", "edit", "UNKNOWN", "x"});
    EXPECT_EQ(out.CommandsResult, "0");
    EXPECT_EQ(custom[0], "42&s=1");
    EXPECT_EQ(out.WorkingText(), R"(href="/x?id=42&s=1">)");
}

TEST_F(PageCommandsTest, ExtractCommands) {
    // EXTRACT looks up a field name in any case; of "Token" and "token" the later one, "t2", is
    // taken.
    names = {"user", "Token", "token"};
    values = {"u", "t1", "t2"};
    custom[4] = "old";
    const auto out = Run(R"(a v="1" b v="2" c )",
                         {"EXTRACT", "TOKEN |Custom1|", "EXTRACT", "none |Custom5|",
                          "EXTRACTTEXTBEFORE", "v= |Custom2|", "CLEANEXTRACTTEXT", "b |Custom3|"});
    EXPECT_EQ(out.CommandsResult, "0");
    EXPECT_EQ(custom[0], "t2");
    EXPECT_EQ(custom[4], "");  // an absent field gives the empty text, no miss
    EXPECT_EQ(custom[1], "2");
    EXPECT_EQ(custom[2], "v=");
}

TEST_F(PageCommandsTest, SplitFailuresMiss) {
    // Each argument lacks a valid |CustomN|, so splitting fails and the command misses. The two
    // runs after the loop miss on an absent marker and on an argument with no variable.
    for (const char* argument : {"value= ", "value=", "value= |Custom11|"}) {
        custom = {};
        const auto out = Run("value=1 ", {"EXTRACTTEXT", argument});
        EXPECT_EQ(out.CommandsResult, "-1") << argument;
    }
    EXPECT_EQ(Run("x ", {"EXTRACTTEXT", "value= |Custom1|"}).CommandsResult, "-1");
    EXPECT_EQ(Run("x ", {"EXTRACT", "name"}).CommandsResult, "-1");
}

TEST_F(PageCommandsTest, VersionFinding) {
    // Words are collected while they hold a digit or build, beta or alpha, so "for" ends the
    // version. Each word kept is followed by a blank.
    auto out = Run("Version: 2.5 Beta 1 for Windows ", {"EXTRACTVERSION", "Version: |Custom1|"});
    EXPECT_EQ(out.CommandsResult, "0");
    EXPECT_EQ(custom[0], "2.5 Beta 1 ");

    // "Pro 3.0" is rejected, so the next marker is tried. FINDVERSION matches the marker in any
    // case and leaves the text from the accepted marker onward.
    out = Run("Version: Pro 3.0 <br> Version: 4.1 build7 x ",
              {"EXTRACTVERSION", "Version: |Custom2|", "FINDVERSION", "version:"});
    EXPECT_EQ(custom[1], "4.1 build7 ");
    EXPECT_EQ(out.WorkingText(), "Version: 4.1 build7 x ");

    // "LiteDeluxe2" is rejected. The text is kept up to the end of the accepted marker.
    out = Run("a Version: LiteDeluxe2 b Version: 3 c ", {"FINDVERSIONCUTBEFORE", "Version:"});
    EXPECT_EQ(out.CommandsResult, "0");
    EXPECT_EQ(out.WorkingText(), "a Version: LiteDeluxe2 b Version:");

    // A version that is never found misses and leaves nothing.
    out = Run("Version: none here Version: Elite 2 ", {"FINDVERSION", "Version:"});
    EXPECT_EQ(out.CommandsResult, "-1");
    EXPECT_EQ(out.WorkingText(), "");

    // After an earlier miss only the first place is tried.
    out = Run("Version: Pro 3 Version: 4 ",
              {"FINDTEXT", "absent-marker", "RELOADHTML", "", "FINDVERSION", "Version:"});
    EXPECT_EQ(out.WorkingText(), "Version: Pro 3 Version: 4 ");
    EXPECT_EQ(out.CommandsResult, "-1");
}

TEST_F(PageCommandsTest, VersionMarkerEnds) {
    // One-character markers move on instead of trying the same place forever.
    auto out = Run("v x v y v 1.2 ", {"EXTRACTVERSION", "v |Custom1|"});
    EXPECT_EQ(out.CommandsResult, "0");
    EXPECT_EQ(custom[0], "1.2 ");
    out = Run("vvvv ", {"FINDVERSION", "v"});
    EXPECT_EQ(out.CommandsResult, "-1");
    // An empty marker can never be found, so the command misses.
    out = Run("Version: 1 ", {"FINDVERSION", ""});
    EXPECT_EQ(out.CommandsResult, "-1");
    // A variable name that is none of the ten changes nothing and does not miss.
    custom = {};
    out = Run("Version: 1 ", {"EXTRACTVERSION", "Version: |Custom99|"});
    EXPECT_EQ(out.CommandsResult, "0");
    EXPECT_EQ(custom, ExtractedValues{});
}

// The version search as written: the value after each occurrence taken whole and split.
VersionSearch SlowFindVersion(std::string_view text, std::string_view marker, bool retry,
                              bool rejectOs2) {
    VersionSearch search;
    search.RestStart = text.size();
    std::size_t from = 0;
    while (!marker.empty()) {
        // PosNoCase's result is treated as one-based, with a negative value for no match; pos - 1
        // turns it into an offset from from.
        const long pos = platform::PosNoCase(text.substr(from), marker);
        if (pos < 0) {
            search.RestStart = text.size();
            break;
        }
        const std::size_t at = from + static_cast<std::size_t>(pos - 1);
        search.RestStart = at;
        const std::string value = platform::ExtractQuotedAfter(text.substr(at), marker).Value;
        std::vector<std::string> words;
        for (std::size_t i = 0; i < value.size();) {
            const std::size_t e = std::min(value.find(' ', i), value.size());
            if (e > i)
                words.push_back(value.substr(i, e - i));
            i = e + 1;
        }
        const auto has = [](const std::string& w, const char* n) {
            return platform::TextContainsNoCase(w, n);
        };
        std::string version;
        if (!words.empty() && !has(words[0], "pro") && !has(words[0], "elite") &&
            !(has(words[0], "lite") && has(words[0], "deluxe")) &&
            !(rejectOs2 && has(words[0], "os/2"))) {
            for (const std::string& w : words) {
                if (w.find_first_of("0123456789") == std::string::npos && !has(w, "build") &&
                    !has(w, "beta") && !has(w, "alpha"))
                    break;
                version += w + " ";
            }
        }
        if (!version.empty()) {
            search.Found = true;
            search.Version = version;
            search.FoundAt = at;
            break;
        }
        if (!retry)
            break;
        // Moves past all but the last marker character, at least one, so overlapping occurrences
        // are found. For "vv" found at 4, the next search starts at 5.
        from = at + (marker.size() > 1 ? marker.size() - 1 : 1);
    }
    return search;
}

TEST(FindVersionAfter, AgreesWithTheValueReadWhole) {
    std::mt19937 rng(3);
    // The pieces mix marker letters, digits, rejection words in mixed case, partial words, quotes
    // and angle brackets. The marker is built from the first three pieces, "v", "V" and a blank.
    const std::string_view pieces[] = {
        "v", "V",  " ", "1",  "2.0",   "x",     "pro",   "Lite", "deluxe", "beta", "OS/2", "<",
        ">", "\"", "'", "vv", "ELITE", "bUILD", "alpha", "Alp",  "os/",    "pRo9", "lIt",  "BetA"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(0, 24);
    for (int round = 0; round < 20000; ++round) {
        std::string text, marker;
        for (int k = count(rng); k > 0; --k)
            text += pieces[pick(rng)];
        for (int k = 1 + count(rng) % 3; k > 0; --k)
            marker += pieces[pick(rng) % 3];  // "v", "V" and blanks
        for (bool retry : {true, false}) {
            for (bool os2 : {false, true}) {
                SCOPED_TRACE("[" + text + "] [" + marker + "]");
                const VersionSearch fast = FindVersionAfter(text, marker, retry, os2);
                const VersionSearch slow = SlowFindVersion(text, marker, retry, os2);
                ASSERT_EQ(fast.Found, slow.Found);
                ASSERT_EQ(fast.Version, slow.Version);
                ASSERT_EQ(fast.RestStart, slow.RestStart);
                // FoundAt is compared only on a match; otherwise nothing sets it.
                if (fast.Found) {
                    ASSERT_EQ(fast.FoundAt, slow.FoundAt);
                }
            }
        }
    }
}

// The default options accept an OS/2 version; with RejectOs2Version set, the only value is refused
// and the command misses.
TEST_F(PageCommandsTest, StatisticsRejectsOs2Version) {
    const std::vector<std::string> commands{"EXTRACTVERSION", "Version: |Custom1|"};
    Run("Version: OS/2 3.1 ", commands);
    EXPECT_EQ(custom[0], "OS/2 3.1 ");
    options.RejectOs2Version = true;
    EXPECT_EQ(Run("Version: OS/2 3.1 ", commands).CommandsResult, "-1");
}

TEST_F(PageCommandsTest, FindFormAndReload) {
    const std::string page =
        R"(<form action="/a" method="post"><input name="x" value="1"></form> )";
    // A form number past the last form takes the last one, so "2" on this one-form page still
    // gives its action, method and fields.
    auto out = Run(page, {"FINDFORM", "2", "EXTRACT", "x |Custom1|"});
    EXPECT_EQ(out.CommandsResult, "0");
    EXPECT_EQ(out.FormAction, "/a");
    EXPECT_EQ(out.FormMethod, "post");
    EXPECT_EQ(custom[0], "1");

    out = Run("no form here ", {"FINDFORM", "1"});
    EXPECT_EQ(out.CommandsResult, "-1");
    EXPECT_EQ(out.FormAction, "");
    // A form number that is not a number throws PageCommandError instead of missing.
    EXPECT_THROW(Run(page, {"FINDFORM", "two"}), PageCommandError);

    const std::string checked = "checked page ";
    // With LastCheckedPage set, RELOADHTML loads that text instead of the page.
    options.LastCheckedPage = &checked;
    EXPECT_EQ(Run(page, {"FINDTEXT", "input", "RELOADHTML", ""}).WorkingText(), checked);
}

TEST_F(PageCommandsTest, EntityCommands) {
    // &nbsp; becomes a blank.
    auto out = Run("a&nbsp;b&amp;amp; ", {"REMOVEAMPS", ""});
    EXPECT_EQ(out.WorkingText(), "a b&amp; ");
    // SMARTFINDTEXT matches across case, markup and blank runs, and leaves the text after the
    // match.
    out = Run("Hello <b>big</b>   World! ", {"SMARTFINDTEXT", "hello big world"});
    EXPECT_EQ(out.WorkingText(), "! ");
    out = Run("x ", {"SMARTFINDTEXT", "absent"});
    EXPECT_EQ(out.CommandsResult, "-1");
}

TEST_F(PageCommandsTest, WorkingTextFollowsTheOutcome) {
    // The part left is kept as a place in the page or in the changed text: it must read the
    // same after the outcome is moved and copied, short texts and long ones alike.
    const std::string longPage = std::string(5000, 'z') + " Version: 1.2 &amp; end ";
    struct Case {
        std::string page;
        std::vector<std::string> commands;
        std::string left;
    };
    const Case cases[] = {
        {"a b c ", {"FINDTEXT", "b"}, "b c "},
        {"a&amp;b c ", {"REMOVEAMPS", "", "FINDTEXT", "b"}, "b c "},
        {longPage, {"FINDVERSIONCUTBEFORE", "Version:"}, longPage.substr(0, 5009)},
        {longPage, {"REMOVEAMPS", "", "FINDTEXT", "&"}, "& end "},
        {longPage, {"FINDTEXT", "absent"}, ""},
    };
    for (const Case& c : cases) {
        PageCommandsOutcome moved = Run(c.page, c.commands);
        const PageCommandsOutcome copied = moved;
        const PageCommandsOutcome out = std::move(moved);
        EXPECT_EQ(out.WorkingText(), c.left) << c.commands[0];
        EXPECT_EQ(copied.WorkingText(), c.left) << c.commands[0];
        // Every page here is already normalised, ending in a blank with no CR, so NormalisedPage
        // equals the input.
        EXPECT_EQ(out.NormalisedPage, c.page);
    }
}

TEST(RunSiteScript, ReadsTheReplyPage) {
    support::TempFolder folder;
    // The CR LF between "id:" and "<b>" becomes one blank, so UNSMART can fold "id: <b>77" into
    // "id: 77" before FINDTEXT searches for it.
    support::WriteFile(folder.path() / "page.htm", "<p>Your id:\r\n<b>77</b></p>\r\n");
    FieldList names, values;
    ExtractedValues custom;
    const auto out =
        RunSiteScript(folder.path() / "page.htm", {"UNSMART", "id: 77", "FINDTEXT", "id: 77"},
                      names, values, custom);
    // NormalisedPage still holds the markup; UNSMART changed only the working text.
    EXPECT_EQ(out.NormalisedPage, "<p>Your id: <b>77</b></p> ");
    EXPECT_EQ(out.WorkingText(), "id: 77</p> ");
    EXPECT_THROW(
        RunSiteScript(folder.path() / "missing.htm", {"FINDTEXT", "a"}, names, values, custom),
        platform::IoError);
}

// Commands come as name and argument pairs, so a lone name leaves nothing to run.
TEST(HasRunnablePageCommands, PairsOnly) {
    EXPECT_FALSE(HasRunnablePageCommands({}));
    EXPECT_FALSE(HasRunnablePageCommands({"FINDTEXT"}));
    EXPECT_TRUE(HasRunnablePageCommands({"FINDTEXT", "a"}));
}

}  // namespace
}  // namespace engine
