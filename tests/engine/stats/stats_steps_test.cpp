/*
 * Compares the statistics dialect with the submission engine: placeholder expansion through
 * StatsPlaceholders, the page-command options for statistics, the form-method mapping, the page
 * check and the folder naming. DialectFixture wires one PlaceholderContext and a ten-value
 * ExtractedValues into a StatsPlaceholders. Both expanders therefore see the same product,
 * variables and site.
 */
#include "engine/stats/stats_steps.h"

#include <gtest/gtest.h>

#include "engine/steps/page_commands.h"
#include "platform/date_time.h"
#include "platform/files/tag_line_file.h"
#include "product/product_values.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Members start in declaration order: Engine uses Product and Vars above it, and Stats points into
// Values, which must already exist and outlive it.
struct DialectFixture {
    product::ProductValues Product;
    RunVariables Vars;
    PlaceholderContext Engine{Product, Vars, "Some Site"};
    ExtractedValues Values{};
    StatsPlaceholders Stats{Engine, ExtractedValuesRef(Values.data(), 10), "My-App"};

    DialectFixture() {
        Product.Program_Name = "Super Notes";
        Product.Program_Cost_Dollars = "0";
        Vars.Custom[0] = "engine-one";
        Vars.SiteLogin = "own-login";
        Values[0] = "2.10";
        Values[1] = "1234";
        Values[2] = "|ProgramName|";  // text from a page
    }
};

// One row per place where the statistics vocabulary differs from the submission one.
TEST(StatsPlaceholders, DialectAgainstTheEngine) {
    struct Case {
        std::string Text, Url, Engine, Stats;
    };
    // "?" marks cases where the engine result is not checked. |Custom2| reads Values[1] and
    // |Custom12| is out of range. |Limiting(3)Custom1| reads the engine's Custom1, "engine-one",
    // and not Values[0], cutting it to "eng". The slug placeholder lowercases "My-App".
    const Case cases[] = {
        {"|Custom2|", "", "?", "1234"},
        {"|Custom12|", "", "", ""},
        {"|Custom3|", "", "?", "|ProgramName|"},  // page data is never expanded again
        {"|Price|", "", "?", "|Price|"},
        {"|ZeroPrice Free|", "", " Free", "|ZeroPrice Free|"},
        {"|ProgramNameDefisSmall|", "", "|ProgramNameDefisSmall|", "my-app"},
        {"|SiteEMailLogin|", "", "?", "own-login"},
        {"|CutPADURL|", "HTTP://host/pad.xml", "?", "host/pad.xml"},
        {"|CutPADURL|", "ftp://host/pad.xml", "?", "host/pad.xml"},
        {"|CutPADURL|", "files/pad.xml", "?", "pad.xml"},
        {"|Limiting(3)Custom1|", "", "eng", "eng"},
        {"|ProgramName|/|Add-Update|", "", "Super Notes/|Add-Update|", "Super Notes/"},
        {"||", "", "||", "||"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps the URL of one case from leaking into the next.
        DialectFixture f;
        f.Product.Application_XML_File_URL = c.Url;
        EXPECT_EQ(ExpandStatsPlaceholders(c.Text, f.Stats), c.Stats) << c.Text;
        if (c.Engine != "?") {
            EXPECT_EQ(ExpandPlaceholdersW(c.Text, f.Engine), c.Engine) << c.Text;
        }
    }
}

TEST(StatsPageCommands, BlankBytesOs2AndReload) {
    DialectFixture f;
    const PageCommandOptions options = StatsPageCommandOptions(f.Stats);
    // The statistics options make BEL and BS blanks, while the default call keeps them.
    EXPECT_EQ(NormalisePageText("one\x07two\x08three", options.ExtraBlankBytes), "one two three ");
    EXPECT_EQ(NormalisePageText("one\x07two"), "one\x07two ");

    const std::string page = "Version: OS/2 3.1 and Version: 4.0 ";
    // Without the rejection the first value, "OS/2 3.1", would be the result.
    const VersionSearch stats = FindVersionAfter(page, "Version:", false, options.RejectOs2Version);
    EXPECT_TRUE(stats.Version.find("OS/2") == std::string::npos);

    FieldList names, values;
    ExtractedValues custom{};
    // In the statistics options RELOADHTML gives back the whole page, so the text cut by FINDTEXT
    // is undone.
    const PageCommandsOutcome reloaded =
        RunPageCommands("head marker tail ", {"FINDTEXT", "marker", "RELOADHTML", ""}, names,
                        values, ExtractedValuesRef(custom.data(), 10), options);
    EXPECT_EQ(reloaded.WorkingText(), "head marker tail ");
}

TEST(StatsPageCommands, FormPostIsAFormPost) {
    // "post" in any letter case becomes POSTSPECIAL; any other method passes through unchanged.
    EXPECT_EQ(StatsFormMethod("post"), "POSTSPECIAL");
    EXPECT_EQ(StatsFormMethod("Post"), "POSTSPECIAL");
    EXPECT_EQ(StatsFormMethod("get"), "get");
}

// With no success text, only a page that exists and is not empty passes. A success text is
// expanded first and matched in any letter case. last holds the text of the last page read,
// without its line end, even after a failed match.
TEST(CheckStatsPage, EmptySuccessTextNeedsAPage) {
    support::TempFolder dir;
    DialectFixture f;
    std::string last;
    const auto empty = dir.path() / "empty.htm";
    platform::SaveStringToFile(empty, "");
    const auto full = dir.path() / "full.htm";
    platform::SaveStringToFile(full, "<p>Found Super Notes</p>\r\n");
    EXPECT_FALSE(CheckStatsPage(empty, "", "", f.Stats, last));
    EXPECT_FALSE(CheckStatsPage(dir.path() / "missing.htm", "", "", f.Stats, last));
    EXPECT_TRUE(CheckStatsPage(full, "", "", f.Stats, last));
    EXPECT_TRUE(CheckStatsPage(full, "found |ProgramName|", "", f.Stats, last));
    EXPECT_FALSE(CheckStatsPage(full, "not here", "", f.Stats, last));
    EXPECT_EQ(last, "<p>Found Super Notes</p>");
}

TEST(StatsFolder, NameAndSlug) {
    // Day and month are padded to two digits, day first, between the program name and _STAT.
    EXPECT_EQ(StatsFolderPath("/app", "Super Notes", platform::EncodeDate(2026, 3, 4)),
              std::filesystem::path("/app/Submits/Super Notes_04-03-2026_STAT"));
    // Each blank becomes a hyphen, and digits, dots and brackets are dropped, so the blanks around
    // "2.0" leave two hyphens.
    EXPECT_EQ(MakeSiteSlug("My App 2.0 (Pro)"), "My-App--Pro");
}

}  // namespace
}  // namespace engine
