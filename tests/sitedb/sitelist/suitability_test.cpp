#include "sitedb/sitelist/suitability.h"

#include <gtest/gtest.h>

namespace sitedb {
namespace {

constexpr platform::DateTime kToday = 40000;

SuitabilityContext Windows() {
    SuitabilityContext c;
    c.Product.ProgramType = "Shareware";
    c.Product.OSText = "Win95,WinXP";
    c.Product.ProgramVersion = "2.0";
    c.Product.LinksPage = "http://acme.test/links";
    c.Today = kToday;
    return c;
}

SitesR Open() {
    SitesR s;
    s.SiteName = "Site";
    s.OSSupport = "ALL";
    s.Submitted = "";
    return s;
}

TEST(SuitabilityIcon, RuleTable) {
    struct Case {
        const char* What;
        void (*Site)(SitesR&);
        void (*Product)(ProductSuitability&);
        int Icon;
    };
    const Case cases[] = {
        {"passes", [](SitesR&) {}, [](ProductSuitability&) {}, kIconReady},
        {"back link, no page", [](SitesR& s) { s.LinkRequired = "YES"; },
         [](ProductSuitability& p) { p.LinksPage = "http://"; }, kIconBackLink},
        {"back link given", [](SitesR& s) { s.LinkRequired = "YES"; }, [](ProductSuitability&) {},
         kIconReady},
        {"windows site, win 3.1x product", [](SitesR& s) { s.OSSupport = "Windows"; },
         [](ProductSuitability& p) { p.OSText = "Win 3.1x"; }, kIconOS},
        {"windows site, xp product", [](SitesR& s) { s.OSSupport = "Windows"; },
         [](ProductSuitability&) {}, kIconReady},
        {"linux product", [](SitesR& s) { s.OSSupport = "Windows, Mac"; },
         [](ProductSuitability& p) { p.OSText = "Linux"; }, kIconOS},
        {"mac product", [](SitesR& s) { s.OSSupport = "Mac"; },
         [](ProductSuitability& p) { p.OSText = "Mac OS X"; }, kIconReady},
        {"affiliate without service", [](SitesR& s) { s.Affiliate = "Required"; },
         [](ProductSuitability& p) { p.RegNowID = "1"; }, kIconAffiliate},
        {"affiliate with the service's ID",
         [](SitesR& s) {
             s.Affiliate = "Required";
             s.RegNowAff = "supported";
         },
         [](ProductSuitability& p) { p.RegNowID = "17"; }, kIconReady},
        {"affiliate with another service's ID",
         [](SitesR& s) {
             s.Affiliate = "Required";
             s.RegNowAff = "supported";
         },
         [](ProductSuitability& p) { p.ShareItID = "17"; }, kIconAffiliate},
        {"freeware site", [](SitesR& s) { s.Accepts = "Freeware only"; },
         [](ProductSuitability&) {}, kIconType},
        {"freeware site, adware", [](SitesR& s) { s.Accepts = "Freeware only"; },
         [](ProductSuitability& p) { p.ProgramType = "Adware"; }, kIconReady},
        {"game site", [](SitesR& s) { s.Accepts = "Games only"; },
         [](ProductSuitability& p) { p.CategoryText = "Utilities"; }, kIconType},
        {"game site, games", [](SitesR& s) { s.Accepts = "Games only"; },
         [](ProductSuitability& p) { p.CategoryText = "Games - Arcade"; }, kIconReady},
        {"shareware only, freeware", [](SitesR& s) { s.Accepts = "Shareware only"; },
         [](ProductSuitability& p) { p.ProgramType = "Freeware"; }, kIconType},
        {"newer Tarvolen needed", [](SitesR& s) { s.MinimumVersion = "1,40"; },
         [](ProductSuitability&) {}, kIconVersion},
        {"minimum version junk", [](SitesR& s) { s.MinimumVersion = "new"; },
         [](ProductSuitability&) {}, kIconReady},
        {"last failing rule decides",
         [](SitesR& s) {
             s.LinkRequired = "YES";
             s.OSSupport = "Palm";
         },
         [](ProductSuitability& p) { p.LinksPage = ""; }, kIconOS},
    };
    for (const Case& c : cases) {
        SitesR s = Open();
        c.Site(s);
        SuitabilityContext context = Windows();
        c.Product(context.Product);
        EXPECT_EQ(SuitabilityIcon(s, context), c.Icon) << c.What;
        // A pass over the list judges each row by the same rules, for each product anew.
        SiteList list;
        list.Rows.push_back({s.SiteName.str(), {}, 0, true, 0});
        ProcessIcons(list, {s}, {}, context, false);
        EXPECT_EQ(list.Rows[0].Icon, c.Icon) << c.What;
    }
}

TEST(SuitabilityIcon, ResubmissionBoundaries) {
    struct Case {
        int DaysAgo;
        const char* Version;
        int Icon;
    };
    const Case cases[] = {
        {9, "1.0", kIconUpdateTooEarly}, {10, "1.0", kIconReady}, {11, "1.0", kIconReady},
        {24, "2.0", kIconSameTooEarly},  {25, "2.0", kIconReady}, {26, "2.0", kIconReady},
    };
    for (const Case& c : cases) {
        SitesR s = Open();
        s.Submitted = std::to_string(static_cast<int>(kToday) - c.DaysAgo);
        s.SubmittedVersion = c.Version;
        EXPECT_EQ(SuitabilityIcon(s, Windows()), c.Icon) << c.DaysAgo << " days, " << c.Version;
        s.Skipped = true;
        EXPECT_EQ(SuitabilityIcon(s, Windows()), kIconReady) << "skipped sites wait for nothing";
    }
    SitesR junk = Open();
    junk.Submitted = "12-Aug-2005";
    EXPECT_EQ(SuitabilityIcon(junk, Windows()), kIconReady);
}

TEST(ProcessIcons, TicksRowsAndCounters) {
    SiteTable table(4, Open());
    table[0].SiteName = "Ready";
    table[1].SiteName = "Linux only";
    table[1].OSSupport = "Linux";
    table[1].Listed = "YES";
    table[2].SiteName = "Excluded";
    table[2].SubmittedVersion = "2.0";
    table[3].SiteName = "Hidden";
    table[3].SubmittedVersion = "2.0";  // counted although it has no row
    SiteList list;
    for (int i = 0; i < 3; ++i) {
        SiteRow row;
        row.Caption = table[static_cast<std::size_t>(i)].SiteName;
        row.Record = i;
        row.Checked = true;
        list.Rows.push_back(row);
    }
    SiteRow orphan;  // a row whose site has gone
    orphan.Caption = "Gone";
    orphan.Record = 3;
    orphan.Checked = true;
    list.Rows.push_back(orphan);
    list.ReindexRows();

    const SiteCounters c = ProcessIcons(list, table, {"excluded"}, Windows(), false);
    EXPECT_TRUE(list.Rows[0].Checked);
    EXPECT_EQ(list.Rows[0].Icon, kIconReady);
    EXPECT_FALSE(list.Rows[1].Checked);
    EXPECT_EQ(list.Rows[1].Icon, kIconOS);
    EXPECT_FALSE(list.Rows[2].Checked);
    EXPECT_EQ(list.Rows[2].Icon, kIconExcluded);
    EXPECT_FALSE(list.Rows[3].Checked);
    EXPECT_EQ(c.Showing, 4);
    EXPECT_EQ(c.Total, 4);
    EXPECT_EQ(c.SubmittedTo, 2);
    EXPECT_EQ(c.ListedAt, 1);

    SuitabilityContext noVersion = Windows();
    noVersion.Product.ProgramVersion = "";
    table[0].SubmittedVersion = "";
    EXPECT_EQ(ProcessIcons(list, table, {}, noVersion, false).SubmittedTo, 0);

    const SiteCounters hidden = ProcessIcons(list, table, {"Excluded"}, Windows(), true);
    EXPECT_EQ(hidden.Showing, 2);  // the failing rows go; the orphan keeps icon 0
    EXPECT_EQ(list.RowOf("Ready"), 0);
    EXPECT_EQ(list.RowOf("Excluded"), -1);
}

TEST(RunsOnWindows, DecidedByTheWindowsItems) {
    EXPECT_TRUE(RunsOnWindows("Win 3.1x"));
    EXPECT_TRUE(RunsOnWindows("Linux,WinXP"));
    EXPECT_FALSE(RunsOnWindows("Palm OS 3.1"));
    EXPECT_FALSE(RunsOnWindows("Windows CE,Mac OS X"));
    EXPECT_FALSE(RunsOnWindows(""));
}

}  // namespace
}  // namespace sitedb
