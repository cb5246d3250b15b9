#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "sitedb/site_database.h"
#include "sitedb/site_name.h"
#include "support/site_name_spellings.h"
#include "support/temp_folder.h"

namespace sitedb {
namespace {

// One block around the given tag lines, joined by CR LF.
std::string Block(const std::vector<std::string>& lines) {
    std::string text = "<SITE>\r\n";
    for (const auto& line : lines)
        text += line + "\r\n";
    return text + "</SITE>\r\n";
}

SitesR OneSite(const std::vector<std::string>& lines) {
    const SiteTable table = ParseSiteIndex(Block(lines));
    EXPECT_EQ(table.size(), 1u);
    return table.empty() ? SitesR{} : table.front();
}

// The sites of one reading as those of another, field by field where the index sets them.
void ExpectSameSites(const SiteTable& read, const SiteTable& expected) {
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const SitesR& a = read[i];
        const SitesR& b = expected[i];
        SCOPED_TRACE(b.SiteName.str());
        EXPECT_EQ(a.SiteName, b.SiteName);
        EXPECT_EQ(a.Comments, b.Comments);
        EXPECT_EQ(a.URL, b.URL);
        EXPECT_EQ(a.Language, b.Language);
        EXPECT_EQ(a.Affiliate, b.Affiliate);
        EXPECT_EQ(a.Accepts, b.Accepts);
        EXPECT_EQ(a.Validate, b.Validate);
        EXPECT_EQ(a.MinimumVersion, b.MinimumVersion);
        EXPECT_EQ(a.StatsInfo, b.StatsInfo);
        EXPECT_EQ(a.Request, b.Request);
        EXPECT_EQ(a.OSCat, b.OSCat);
        EXPECT_EQ(a.Unique, b.Unique);
        EXPECT_EQ(a.Stats, b.Stats);
    }
}

TEST(ParseSiteIndex, DefaultsOfABareBlock) {
    const SitesR s = OneSite({"<SITENAME>a</SITENAME>"});
    EXPECT_EQ(s.SiteName, "a");
    EXPECT_EQ(s.Accepts, "All");
    EXPECT_EQ(s.Submitted, "0");
    EXPECT_EQ(s.MinimumVersion, "1.0");
    EXPECT_EQ(s.Category, "-");
    EXPECT_EQ(s.Affiliate, "-");
    EXPECT_EQ(s.ESellerateAff, "-");
    EXPECT_EQ(s.PasswordType, "n/a");
    EXPECT_EQ(s.Language, "English");
    EXPECT_EQ(s.OSSupport, "Windows");
    EXPECT_FALSE(s.Loaded);
    EXPECT_FALSE(s.Archive);
    for (bool b : s.StatsInfo)
        EXPECT_FALSE(b);
}

TEST(ParseSiteIndex, TagRules) {
    struct Case {
        std::string line;
        FieldText SitesR::*field;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"<ACEEPTS>Freeware</ACEEPTS>", &SitesR::Accepts, "Freeware"},
        {"<accepts>Shareware</accepts>", &SitesR::Accepts, "Shareware"},
        {"<SITECOMMENTS>see <URL>x</URL>", &SitesR::Comments, "see "},
        {"<SITECOMMENTS>see <URL>x</URL>", &SitesR::URL, ""},
        {"<OSSupport></OSSupport>", &SitesR::OSSupport, "Windows"},
        {"<OSSupport>Linux</OSSupport>", &SitesR::OSSupport, "Linux"},
        {"<PASSWORD>LOGINPASSWORD</PASSWORD>", &SitesR::PasswordType, "LOGINPASSWORD"},
        {"<EsellerateAff>yes</EsellerateAff>", &SitesR::ESellerateAff, "yes"},
        {"<STATS_SUM>sum</STATS_SUM>", &SitesR::StatsSum, "sum"},
        {"<Votes>12</Votes>", &SitesR::Votes, "12"},
        {"<VALIDATE>" + std::string(300, 'v') + "</VALIDATE>", &SitesR::Validate,
         std::string(255, 'v')},
        {"<SITECOMMENTS>" + std::string(300, 'c') + "</SITECOMMENTS>", &SitesR::Comments,
         std::string(300, 'c')},
        {"<UPDATE>3.5</UPDATE>", &SitesR::Accepts, "All"},
    };
    for (const Case& c : cases) {
        const SitesR s = OneSite({"<SITENAME>a</SITENAME>", c.line});
        EXPECT_EQ(s.*c.field, c.expected) << c.line;
    }
}

TEST(ParseSiteIndex, TheEarliestTagOfTheOrderWinsWhereverItStands) {
    const SitesR s = OneSite({"<SITENAME>a</SITENAME>", "<URL>x</URL> <sitename>"});
    EXPECT_EQ(s.SiteName, "x");
    EXPECT_EQ(s.URL, "");
    const SitesR t = OneSite({"<SITENAME>a</SITENAME>", "<LANGUAGE>German <OS_Cat>YES"});
    EXPECT_FALSE(t.OSCat);  // "<OS_Cat>" comes before "<LANGUAGE" and its value is no "YES"
    EXPECT_EQ(t.Language, "English");
}

TEST(ParseSiteIndex, FixedFieldsAreCutOnACharacterBoundary) {
    // 254 ASCII bytes and a two-byte character: the character does not fit in 255 bytes.
    const std::string value = std::string(254, 'a') + "\xC3\xA9" + "b";
    const SitesR s = OneSite({"<SITENAME>a</SITENAME>", "<ACCEPTS>" + value + "</ACCEPTS>"});
    EXPECT_EQ(s.Accepts, std::string(254, 'a'));
}

TEST(ParseSiteIndex, FlagRules) {
    struct Case {
        std::string line;
        bool SitesR::*flag;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"<OS_Cat>YES</OS_Cat>", &SitesR::OSCat, true},
        {"<OS_Cat>yes</OS_Cat>", &SitesR::OSCat, false},
        {"<STATS>YES</STATS>", &SitesR::Stats, true},
        {"<CATEGORIES>YES</CATEGORIES>", &SitesR::AcceptsCategories, true},
        {"<CATEGORIES>Yes</CATEGORIES>", &SitesR::AcceptsCategories, false},
        {"<UNIQUE>YES</UNIQUE>", &SitesR::Unique, true},
        {"<REQUEST>yes</REQUEST>", &SitesR::Request, true},
        {"<request>No</request>", &SitesR::Request, false},
    };
    for (const Case& c : cases) {
        const SitesR s = OneSite({"<SITENAME>a</SITENAME>", c.line});
        EXPECT_EQ(s.*c.flag, c.expected) << c.line;
    }
    // A later "<CATEGORIES" line with another value clears the flag; "<OS_Cat>" never does.
    const SitesR s =
        OneSite({"<SITENAME>a</SITENAME>", "<CATEGORIES>YES</CATEGORIES>",
                 "<CATEGORIES>NO</CATEGORIES>", "<OS_Cat>YES</OS_Cat>", "<OS_Cat>NO</OS_Cat>"});
    EXPECT_FALSE(s.AcceptsCategories);
    EXPECT_TRUE(s.OSCat);
}

TEST(ParseSiteIndex, StatsInfoTakesTheDigitsOfTheWholeLine) {
    const SitesR s = OneSite({"<SITENAME>a</SITENAME>", "<STATS_INFO>135</STATS_INFO>"});
    EXPECT_EQ(s.StatsInfo, (std::array<bool, 6>{false, true, false, true, false, true}));
}

TEST(ParseSiteIndex, DisabledYesRemovesTheSiteAnywhereInTheBlock) {
    const std::string text = Block({"<DISABLED>YES</DISABLED>", "<SITENAME>gone</SITENAME>"}) +
                             Block({"<SITENAME>kept</SITENAME>", "<DISABLED>yes</DISABLED>"});
    const SiteTable table = ParseSiteIndex(text);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].SiteName, "kept");
}

TEST(ParseSiteIndex, BlocksLinesAndUnclosedBlocks) {
    const std::string text =
        "<SITENAME>outside</SITENAME>\r\n\r\n" + Block({"<SITENAME>one</SITENAME>"}) + "\r\n" +
        "<SITE>\r\n<SITENAME>open</SITENAME>\r\n<URL>u</URL>\r\n" +  // never closed
        Block({"<SITENAME>two</SITENAME>"}) + "<SITE>\r\n<SITENAME>last</SITENAME>";
    const SiteTable table = ParseSiteIndex(text);
    std::vector<std::string> names;
    for (const auto& s : table)
        names.push_back(s.SiteName.str());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "open", "two", "last"}));
    EXPECT_EQ(table[1].URL, "u");
    EXPECT_EQ(table[2].URL, "");  // the unclosed block's values do not leak into the next
}

TEST(ParseSiteIndex, UnsafeNamesAreSkipped) {
    std::string text;
    for (const std::string name : {"", ".", "..", "a/b", "a\\b", "c:d", "t\tab", "a.b.c", "ok"}) {
        text += Block({"<SITENAME>" + name + "</SITENAME>"});
    }
    text += Block({"<SITENAME>nul" + std::string(1, '\0') + "</SITENAME>"});
    const SiteTable table = ParseSiteIndex(text);
    std::vector<std::string> names;
    for (const auto& s : table)
        names.push_back(s.SiteName.str());
    EXPECT_EQ(names, (std::vector<std::string>{"a.b.c", "ok"}));
}

TEST(ParseSiteIndex, ReadsWindows1252LinesAsUtf8) {
    const SitesR s = OneSite({"<SITENAME>caf\xE9</SITENAME>"});
    EXPECT_EQ(s.SiteName, "caf\xC3\xA9");
}

TEST(ParseSiteIndex, LargeIndexSplitsLikeTheWholeText) {
    // Long enough to be read in pieces; a piece must not end between a CR LF and an LF.
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += Block({"<SITENAME>s" + std::to_string(i) + "</SITENAME>",
                       "<SITECOMMENTS>" + std::string(40, 'x') + "</SITECOMMENTS>"});
        text += "\n";  // an LF after a CR LF ends an empty line
    }
    const SiteTable table = ParseSiteIndex(text);
    ASSERT_EQ(table.size(), 10000u);
    EXPECT_EQ(table[9999].SiteName, "s9999");
}

// The index file is read a piece at a time: wherever a piece ends (inside a letter of several
// bytes, inside "<SITE>", between a CR LF and an LF, inside the byte order mark or before a
// line starting with its bytes), the table is the one each block gives read alone; one
// Windows-1252 line makes only itself be read as such.
TEST(ReadSiteIndex, PiecesReadAsTheWholeText) {
    support::TempFolder home;
    const std::filesystem::path file = home.path() / "sites.dat";
    const std::string letters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "x"};
    for (const bool cp1252 : {false, true}) {
        std::string text = "\xEF\xBB\xBF";  // before the first block's "<SITE>"
        SiteTable expected;
        for (int i = 0; i < 24; ++i) {
            std::string comment;
            for (int k = 0; k < 3 + i % 5; ++k)
                comment += letters[(i + k) % 4];
            std::vector<std::string> lines = {
                "<SITENAME>s" + std::to_string(i) + letters[i % 4] + "</SITENAME>",
                "<SITECOMMENTS>" + comment + "</SITECOMMENTS>",
                "<URL>http://s" + std::to_string(i) + "/</URL>\r\n",  // then an empty line
                "\xEF\xBB\xBF<LANGUAGE>L" + std::to_string(i % 3) + "</LANGUAGE>"};
            if (cp1252 && i == 20)
                lines.push_back("<AFFILIATE>caf\xE9</AFFILIATE>");
            const std::string block = Block(lines);
            text += block;
            text += "\n";  // after the block's CR LF: an empty line, not a line's first byte
            for (SitesR& s : ParseSiteIndex(block))
                expected.push_back(std::move(s));
        }
        support::WriteFile(file, text);
        ASSERT_EQ(expected.size(), 24u);
        EXPECT_EQ(expected[20].Affiliate, cp1252 ? "caf\xC3\xA9" : "-");
        for (std::size_t piece = 1; piece <= 64; ++piece) {
            SCOPED_TRACE(std::to_string(piece) + (cp1252 ? " with a 1252 line" : ""));
            ExpectSameSites(ReadSiteIndex(file, nullptr, piece), expected);
            if (::testing::Test::HasFailure())
                return;
        }
        EXPECT_EQ(ReadSiteIndex(file).size(), expected.size());
        EXPECT_EQ(ParseSiteIndex(text).size(), expected.size());
    }
    EXPECT_TRUE(ReadSiteIndex(home.path() / "missing.dat").empty());
}

// Lines longer than the reader holds are read as they pass: wherever the pieces end (inside a
// tag, a value, a CR LF, a letter of several bytes), each site is the one the line read whole
// gives, LFs inside it, CRs dropped from it and Windows-1252 stretches in it included.
TEST(ReadSiteIndex, LongLinesReadAsHeldOnes) {
    const std::vector<std::string> lines = {
        "<SITECOMMENTS>caf\xC3\xA9 and more</SITECOMMENTS>",
        "<STATS_INFO>1\n3</STATS_INFO>\n<X>5",
        "junk\n<REQUEST>no</REQUEST> and then y\rES",
        "<DISABLED>YES</DISABLED>\n<URL>http://a/</URL>",
        "<LANG\rUAGE>De\rutsch</LANGUAGE>\n<OS_Cat>YES</OS_Cat>",
        "<ACCEPTS>" + std::string(300, 'a') + "</ACCEPTS>",
        "<UNIQUE>YES</UNIQUE>\n<STATS>YES",
        "<VALIDATE>Va>l>ue<rest>\n\nmore",
        "<MINIMUM_VERSION>2.0\n</MINIMUM_VERSION>\n<Votes>",
    };
    support::TempFolder home;
    const std::filesystem::path file = home.path() / "sites.dat";
    for (const bool cp1252 : {false, true}) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            // A Windows-1252 stretch is made UTF-8 alone; the UTF-8 one beside it is kept.
            if (cp1252 && i == 0)
                line.insert(line.find('>') + 1, "\xE9t\xE9\n");
            text += Block({"<SITENAME>s" + std::to_string(i) + "</SITENAME>", line});
        }
        support::WriteFile(file, text);
        const SiteTable expected = ParseSiteIndex(text);
        ASSERT_EQ(expected.size(), lines.size());
        for (std::size_t piece = 1; piece <= 40; ++piece) {
            SCOPED_TRACE(std::to_string(piece) + (cp1252 ? " with a 1252 stretch" : ""));
            ExpectSameSites(ReadSiteIndex(file, nullptr, piece), expected);
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_EQ(OneSite({"<SITENAME>a</SITENAME>", "<SITECOMMENTS>caf\xE9t\xE9\nx</SITECOMMENTS>"})
                  .Comments,
              "caf\xC3\xA9t\xC3\xA9\nx");
}

// An index whose lines end in LF alone is one line, which opens no block: it gives no site,
// and reading it holds no more than a piece or two of it, in time linear in the file. After a
// block opened by a CR LF line, the rest of such a file is one line of that block.
TEST(ReadSiteIndex, AnIndexOfLfLinesIsOneLineHeldByNoMoreThanItsPieces) {
    support::TempFolder home;
    std::string crLf;
    for (int i = 0; i < 3000; ++i)
        crLf += Block({"<SITENAME>site" + std::to_string(i) + "</SITENAME>",
                       "<SITECOMMENTS>" + std::string(200, 'c') + "</SITECOMMENTS>",
                       "<URL>http://site" + std::to_string(i) + ".example/</URL>"});
    std::string lf;
    for (const char c : crLf) {
        if (c != '\r')
            lf.push_back(c);
    }
    ASSERT_GT(lf.size(), 600'000u);
    const std::filesystem::path file = home.path() / "sites.dat";
    constexpr std::size_t kPiece = 4096;
    const struct {
        const char* Name;
        std::string Text;
        std::size_t Sites;
    } cases[] = {
        {"LF only", lf, 0},
        {"LF only after a CR LF block line", "<SITE>\r\n" + lf.substr(lf.find('\n') + 1), 1},
        {"CR LF", crLf, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        support::WriteFile(file, c.Text);
        IndexReadCost cost;
        const SiteTable table = ReadSiteIndex(file, nullptr, kPiece, &cost);
        ASSERT_EQ(table.size(), c.Sites);
        EXPECT_LE(cost.MostHeldBytes, 4 * kPiece);
        EXPECT_EQ(ParseSiteIndex(c.Text).size(), c.Sites);
        if (c.Sites == 1) {
            // The one long line: its first tag in the readers' order names the site.
            EXPECT_EQ(table[0].SiteName, "site0");
        }
    }
}

TEST(SiteDatabase, LoadSitesAndFindDBIndex) {
    support::TempFolder home;
    support::WriteFile(home.path() / "Sites" / "sites.dat",
                       Block({"<SITENAME>Alpha</SITENAME>"}) +
                           Block({"<SITENAME>Beta</SITENAME>"}) +
                           Block({"<SITENAME>Alpha</SITENAME>", "<URL>second</URL>"}) +
                           Block({"<SITENAME>BETA</SITENAME>"}));

    struct Recorder : ISitesView {
        std::vector<std::string> calls;
        void RequestIndexes() override { calls.push_back("RequestIndexes"); }
        void RefreshSites() override { calls.push_back("RefreshSites"); }
        void ClearStatusCells() override { calls.push_back("ClearStatusCells"); }
    } view;
    SiteDatabase db({home.path(), home.path() / "Temp00001"}, &view);
    db.LoadSites();
    // Names are unique ignoring case: the first of each stays, the later ones are named.
    ASSERT_EQ(db.Count(), 2u);
    EXPECT_EQ(db.CaseClashSites(), (std::vector<std::string>{"Alpha", "BETA"}));
    EXPECT_EQ(db.Site(0).URL, "");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"RequestIndexes", "RefreshSites"}));
    EXPECT_EQ(db.FindDBIndex("Alpha"), 0);
    EXPECT_EQ(db.FindDBIndex("Beta"), 1);
    EXPECT_EQ(db.FindDBIndex("beta"), -1);
    EXPECT_EQ(db.FindDBIndex("Gamma"), -1);
    EXPECT_EQ(db.FindDBIndexIgnoringCase("BETA"), 1);

    std::filesystem::remove(home.path() / "Sites" / "sites.dat");
    db.LoadSites();
    EXPECT_EQ(db.Count(), 0u);
    EXPECT_TRUE(db.CaseClashSites().empty());
    EXPECT_EQ(db.FindDBIndex("Alpha"), -1);
}

// The lookups over a table large enough that many names share their first probe: every site
// is found at its place by either spelling, the first of two equal names wins, and a table
// put in place anew (fewer sites, other places) is looked up afresh.
TEST(SiteDatabase, NameLookupsOverALargeTable) {
    support::TempFolder home;
    SiteDatabase db({home.path(), home.path() / "Temp00001"});
    const auto name = [](int i) { return "Site Число " + std::to_string(i) + ".example.com"; };
    SiteTable table(3000);
    for (int i = 0; i < 3000; ++i)
        table[static_cast<std::size_t>(i)].SiteName = name(i);
    table.back().SiteName = name(7);  // a second record of a name
    db.SetTable(table);
    for (int i = 0; i < 2999; ++i) {
        ASSERT_EQ(db.FindDBIndex(name(i)), i);
        ASSERT_EQ(db.FindDBIndexIgnoringCase(platform::AsciiUpper(name(i))), i);
        ASSERT_EQ(db.FindDBIndexIgnoringCase("site число " + std::to_string(i) + ".example.com"),
                  i);
    }
    EXPECT_EQ(db.FindDBIndex(platform::AsciiUpper(name(1))), -1);
    EXPECT_EQ(db.FindDBIndex(name(3000)), -1);
    EXPECT_EQ(db.FindDBIndexIgnoringCase(name(3000)), -1);
    EXPECT_EQ(db.FindDBIndex(""), -1);

    SiteTable fewer(table.rbegin() + 1, table.rbegin() + 1001);  // sites 2998 down to 1999
    db.SetTable(fewer);
    EXPECT_EQ(db.FindDBIndex(name(2998)), 0);
    EXPECT_EQ(db.FindDBIndexIgnoringCase(name(1999)), 999);
    EXPECT_EQ(db.FindDBIndex(name(1998)), -1);
    EXPECT_EQ(db.FindDBIndexIgnoringCase(name(7)), -1);
}

TEST(SiteName, IsSafeSiteName) {
    EXPECT_TRUE(IsSafeSiteName("a.b.c"));
    EXPECT_TRUE(IsSafeSiteName("Soft Site 2"));
    EXPECT_TRUE(IsSafeSiteName(std::string(200, 'n')));
    const std::vector<std::string> unsafe = {"",     ".",  "..",    "../x",  "x/y",
                                             "x\\y", "c:", "a\x7F", "a\x01", std::string(201, 'n')};
    for (const std::string& name : unsafe) {
        EXPECT_FALSE(IsSafeSiteName(name)) << name;
    }
}

TEST(SiteName, NamesThatCannotBeFilesAreSkippedAndListed) {
    const std::string longName(250, 'L');
    std::vector<std::string> skipped;
    const SiteTable table = ParseSiteIndex("<SITE>\r\n<SITENAME>" + longName +
                                               "</SITENAME>\r\n</SITE>\r\n"
                                               "<SITE>\r\n<SITENAME>../up</SITENAME>\r\n</SITE>\r\n"
                                               "<SITE>\r\n<SITENAME>ok</SITENAME>\r\n</SITE>\r\n"
                                               "<SITE>\r\n</SITE>\r\n",
                                           &skipped);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].SiteName, "ok");
    EXPECT_EQ(skipped, (std::vector<std::string>{longName, "../up"}));
}

// Two spellings of one site never both load: the index keeps the first, and the status file
// and the lookups find it by either spelling; two sites stay two.
TEST(SiteName, SpellingsThroughTheIndexAndTheStatusFile) {
    for (const support::SiteNameSpelling& c : support::SiteNameSpellings()) {
        SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
        EXPECT_EQ(SameSiteName(c.First, c.Second), c.Same);
        support::TempFolder home;
        support::WriteFile(home.path() / "Sites" / "sites.dat",
                           Block({std::string("<SITENAME>") + c.First + "</SITENAME>"}) +
                               Block({std::string("<SITENAME>") + c.Second + "</SITENAME>"}));
        SiteDatabase db({home.path(), home.path() / "Temp00001"});
        db.LoadSites();
        ASSERT_EQ(db.Count(), c.Same ? 1u : 2u);
        EXPECT_EQ(db.Site(0).SiteName, c.First);
        EXPECT_EQ(db.CaseClashSites(),
                  c.Same ? std::vector<std::string>{c.Second} : std::vector<std::string>{});
        EXPECT_EQ(db.FindDBIndexIgnoringCase(c.Second), c.Same ? 0 : 1);

        const std::filesystem::path product = home.path() / "Products" / "Co" / "Prod";
        support::WriteFile(product / "sites.dat", std::string("<Site_Name>") + c.Second +
                                                      "</Site_Name>\r\n<Category>Games</Category>");
        db.LoadSiteStatus(product);
        EXPECT_EQ(db.Site(0).Category, c.Same ? "Games" : "-");
        if (!c.Same) {
            EXPECT_EQ(db.Site(1).Category, "Games");
        }
    }
}

}  // namespace
}  // namespace sitedb
