#include "sitedb/sitelist/site_filter.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace sitedb {
namespace {

// Every show flag on, every language: nothing is hidden.
FilterR ShowAll() {
    FilterR f;
    for (const FilterFlag& flag : FilterFlags())
        f.*flag.Field = true;
    f.SubmittedBefore = false;
    f.Language = "ALL";
    f.SubmittedBeforeDate = 38000;
    return f;
}

TEST(UseFilter, EachCriterionHidesItsSites) {
    struct Case {
        const char* What;
        void (*Filter)(FilterR&);
        void (*Site)(SitesR&);
        bool Shown;
    };
    const Case cases[] = {
        {"freeware", [](FilterR& f) { f.ShowFreeware = false; },
         [](SitesR& s) { s.Accepts = "Freeware only"; }, false},
        {"games", [](FilterR& f) { f.ShowGames = false; },
         [](SitesR& s) { s.Accepts = "Games only"; }, false},
        {"shareware", [](FilterR& f) { f.ShowShareware = false; },
         [](SitesR& s) { s.Accepts = "All"; }, false},
        {"submitted", [](FilterR& f) { f.ShowSubmitted = false; },
         [](SitesR& s) { s.Submitted = "38000"; }, false},
        {"submitted 0 is not submitted", [](FilterR& f) { f.ShowSubmitted = false; },
         [](SitesR& s) { s.Submitted = "0"; }, true},
        {"dash is not submitted", [](FilterR& f) { f.ShowNotSubmitted = false; },
         [](SitesR& s) { s.Submitted = "-"; }, false},
        {"latest submitted", [](FilterR& f) { f.ShowLatestSubmitted = false; },
         [](SitesR& s) { s.SubmittedVersion = "2.0"; }, false},
        {"latest listed", [](FilterR& f) { f.ShowLatestListed = false; },
         [](SitesR& s) { s.ListedVersion = "2.0"; }, false},
        {"older listed", [](FilterR& f) { f.ShowOlderListed = false; },
         [](SitesR& s) { s.ListedVersion = "1.0"; }, false},
        {"listed dash", [](FilterR& f) { f.ShowOlderListed = false; },
         [](SitesR& s) { s.ListedVersion = "-"; }, true},
        {"not listed", [](FilterR& f) { f.ShowNotListed = false; },
         [](SitesR& s) { s.Listed = "NO"; }, false},
        {"submitted after the date", [](FilterR& f) { f.SubmittedBefore = true; },
         [](SitesR& s) { s.Submitted = "38000,5"; }, false},
        {"text date after the date", [](FilterR& f) { f.SubmittedBefore = true; },
         [](SitesR& s) { s.Submitted = "12-Aug-2005"; }, false},
        {"junk date never hides", [](FilterR& f) { f.SubmittedBefore = true; },
         [](SitesR& s) { s.Submitted = "13-Foo-20x5"; }, true},
        {"submitted before the date", [](FilterR& f) { f.SubmittedBefore = true; },
         [](SitesR& s) { s.Submitted = "37999"; }, true},
        {"affiliate required", [](FilterR& f) { f.ShowAffiliate = false; },
         [](SitesR& s) { s.Affiliate = "Required"; }, false},
        {"regnow", [](FilterR& f) { f.ShowRegNowAff = false; },
         [](SitesR& s) { s.RegNowAff = "Supported"; }, false},
        {"shareit", [](FilterR& f) { f.ShowShareItAff = false; },
         [](SitesR& s) { s.ShareItAff = "supported"; }, false},
        {"regsoft", [](FilterR& f) { f.ShowRegSoftAff = false; },
         [](SitesR& s) { s.RegSoftAff = "Supported"; }, false},
        {"esellerate", [](FilterR& f) { f.ShowESellerateAff = false; },
         [](SitesR& s) { s.ESellerateAff = "Supported"; }, false},
        {"has an account", [](FilterR& f) { f.ShowReqAuth = false; },
         [](SitesR& s) { s.SiteName = "Member"; }, false},
        {"has no account", [](FilterR& f) { f.ShowNotReqAuth = false; }, [](SitesR&) {}, false},
        {"pad", [](FilterR& f) { f.ShowPAD = false; }, [](SitesR& s) { s.PADSupport = "YES"; },
         false},
        {"language chosen", [](FilterR& f) { f.Language = "German, english, "; }, [](SitesR&) {},
         true},
        {"language not chosen", [](FilterR& f) { f.Language = "German, "; }, [](SitesR&) {}, false},
        {"a language only contained", [](FilterR& f) { f.Language = "Chinese, "; },
         [](SitesR& s) { s.Language = "Chinese Simplified"; }, false},
        {"no language ticked", [](FilterR& f) { f.Language = ""; }, [](SitesR&) {}, false},
        {"a language holding a comma, ticked",
         [](FilterR& f) { f.Language = "\"English, German\", "; },
         [](SitesR& s) { s.Language = "English, German"; }, true},
        {"one of its parts is not that language",
         [](FilterR& f) { f.Language = "\"English, German\", "; },
         [](SitesR& s) { s.Language = "German"; }, false},
    };
    const std::unordered_set<std::string> accounts{"Member"};
    const FilterInputs inputs{"2.0", &accounts};
    for (const Case& c : cases) {
        FilterR f = ShowAll();
        c.Filter(f);
        SitesR s;
        s.SiteName = "Plain";
        s.Accepts = "Shareware only";
        c.Site(s);
        EXPECT_EQ(FilterShows(s, f, inputs), c.Shown) << c.What;
        SitesR plain;
        plain.SiteName = "Plain";
        plain.Accepts = "Shareware only";
        const std::string what = c.What;
        // Those criteria hide the plain site as well.
        if (what != "has no account" && what != "dash is not submitted" &&
            what.find("language") == std::string::npos) {
            EXPECT_TRUE(FilterShows(plain, f, inputs)) << what << ": other sites stay";
        }
    }
    // Without a version in the editor, "latest version submitted" hides nothing.
    FilterR f = ShowAll();
    f.ShowLatestSubmitted = false;
    SitesR s;
    s.SubmittedVersion = "";
    EXPECT_TRUE(FilterShows(s, f, FilterInputs{"", &accounts}));
    EXPECT_EQ(UseFilter({s, s}, f, FilterInputs{"", nullptr}), (std::vector<int>{0, 1}));
}

TEST(FilterFile, RoundTripAndReading) {
    support::TempFolder folder;
    FilterR f = ShowAll();
    f.ShowGames = false;
    f.SubmittedBefore = true;
    f.SubmittedBeforeDate = 38579.25;
    f.Language = "English, German, ";
    SavefILTER(folder.path(), f);
    const platform::Lines lines = platform::LoadFileToList(folder.path() / "filter.ini");
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "<Shareware>Y</Shareware>");
    EXPECT_EQ(lines[2], "<Games>N</Games>");
    EXPECT_EQ(lines[15], "<Req_auth>Y</Req_auth>");
    EXPECT_EQ(lines[18], "<Submitted_Before_Date>38579.25</Submitted_Before_Date>");
    EXPECT_EQ(lines[19], "<Site_Language>English, German, </Site_Language>");

    FilterR read;
    LoadFilter(folder.path() / "filter.ini", read, 1);
    EXPECT_FALSE(read.ShowGames);
    EXPECT_TRUE(read.ShowReqAuth);
    EXPECT_TRUE(read.SubmittedBefore);
    EXPECT_DOUBLE_EQ(read.SubmittedBeforeDate, 38579.25);
    EXPECT_EQ(read.Language, "English, German, ");

    // Missing lines take the defaults; "y" is off; a junk date keeps the default.
    FilterR partial;
    ApplyFilterLines({"<Games>y</Games>", "<Submitted_Before_Date>soon</Submitted_Before_Date>"},
                     partial, 40000);
    EXPECT_FALSE(partial.ShowGames);
    EXPECT_TRUE(partial.ShowLatestSubmitted);
    EXPECT_DOUBLE_EQ(partial.SubmittedBeforeDate, 40000);
    EXPECT_EQ(partial.Language, "ALL");

    // No file: only ShowShareware changes.
    support::TempFolder empty;
    FilterR kept = ShowAll();
    LoadFilter(empty.path() / "filter.ini", kept, 1);
    EXPECT_FALSE(kept.ShowShareware);
    EXPECT_TRUE(kept.ShowGames);
}

TEST(FilterLanguages, DialogList) {
    SitesR a, b, c;
    b.Language = "German";
    c.Language = "English";
    EXPECT_EQ(DistinctLanguages({a, b, c}), (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(LanguageText({"English", "German"}, {true, true}), "ALL");
    EXPECT_EQ(LanguageText({"English", "German"}, {false, true}), "\"German\", ");
    EXPECT_EQ(LanguageText({"English", "German"}, {false, false}), "");
    // A language named with a comma still counts as one tick.
    EXPECT_EQ(LanguageText({"A, B", "C"}, {true, false}), "\"A, B\", ");
}

TEST(FilterLanguages, EntriesReadBackWhateverTheyHold) {
    const struct {
        const char* text;
        std::vector<std::string> entries;
    } cases[] = {
        {"ALL", {}},
        {"", {}},
        {"\"A, B\", \"Say \"\"hi\"\"\", ", {"A, B", "Say \"hi\""}},
        {"\"unclosed, ", {"unclosed, "}},
        // Files written before the quotes.
        {"English, German, ", {"English", "German"}},
        {" English ,German", {"English", "German"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterLanguages(c.text), c.entries) << c.text;
    const std::vector<std::string> odd{"A, B", "Say \"hi\"", ", ", "C"};
    EXPECT_EQ(FilterLanguages(LanguageText(odd, {true, true, true, false})),
              (std::vector<std::string>{"A, B", "Say \"hi\"", ", "}));
}

}  // namespace
}  // namespace sitedb
