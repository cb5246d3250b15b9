/*
 * Tests FillStatList, which builds the statistics rows from a site table, a product and a filter.
 * Sites without stats are always left out. With the filter on, outside operator mode, sites are
 * matched on the product's licence, operating systems and category against each site's OSSupport
 * and Accepts, and blacklisted names are dropped. Rows come out sorted by name regardless of case,
 * and unpublished values show as dashes.
 */
#include "app/stats_list.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Every site gets the same six StatsInfo flags, which the second test relies on for its dashes.
sitedb::SitesR Site(std::string name, std::string os, std::string accepts, bool stats = true) {
    sitedb::SitesR s;
    s.SiteName = std::move(name);
    s.OSSupport = std::move(os);
    s.Accepts = std::move(accepts);
    s.Stats = stats;
    s.StatsInfo = {false, true, true, false, false, false};
    return s;
}

// Captions are kept in row order, so comparing them checks the sort as well as the selection.
std::vector<std::string> Captions(const std::vector<engine::StatsRow>& rows) {
    std::vector<std::string> names;
    for (const engine::StatsRow& row : rows)
        names.push_back(row.Caption);
    return names;
}

TEST(FillStatList, SuitabilityBlacklistAndOrder) {
    const sitedb::SiteTable table = {
        Site("zeta", "ALL", "All"),           Site("Alpha", "Windows", "All"),
        Site("NoStats", "ALL", "All", false), Site("MacOnly", "Mac", "All"),
        Site("Os2", "os/2", "All"),           Site("FreeOnly", "ALL", "Freeware"),
        Site("Games", "ALL", "games"),        Site("SharewareOnly", "ALL", "shareware only"),
        Site("Banned", "ALL", "All"),         Site("beta", "Palm, Windows", "All"),
    };
    // For the shareware product, Alpha, beta (listed among several systems), SharewareOnly and
    // zeta (ALL) are kept. FreeOnly, Games, MacOnly and Os2 are dropped. For the free game, os/2
    // matches OS/2 despite case, "games" accepts the Games category, and the Windows-only and
    // shareware-only sites drop out.
    const StatListProduct shareware{"Shareware", "Win95,WinXP", "Utilities"};
    const StatListProduct freeGame{"Freeware", "Mac OS X,OS/2", "Games::Arcade"};
    const std::vector<std::string> blacklist = {"Banned", "beta "};

    struct Case {
        const char* Name;
        StatListProduct Product;
        StatListFilter Filter;
        std::vector<std::string> Shown;
    };
    const std::vector<std::string> all = {"Alpha",   "Banned", "beta",          "FreeOnly", "Games",
                                          "MacOnly", "Os2",    "SharewareOnly", "zeta"};
    // "Banned" appears only when the filter is off or in operator mode, so the blacklist is
    // applied only with the other filtering.
    const Case cases[] = {
        {"filter off lists every stats site", shareware, {false, false, blacklist}, all},
        {"operator mode is never filtered", shareware, {true, true, blacklist}, all},
        {"shareware for Windows",
         shareware,
         {true, false, blacklist},
         {"Alpha", "beta", "SharewareOnly", "zeta"}},
        {"free game for Mac and OS/2",
         freeGame,
         {true, false, blacklist},
         {"FreeOnly", "Games", "MacOnly", "Os2", "zeta"}},
    };
    for (const Case& c : cases) {
        // "beta" is not blacklisted: the list names "beta " and names match exactly.
        EXPECT_EQ(Captions(FillStatList(table, c.Product, c.Filter)), c.Shown) << c.Name;
    }
}

TEST(FillStatList, RowsShowDashesForUnpublishedValues) {
    sitedb::SitesR s = Site("One", "ALL", "All");
    s.Listed = "YES";
    s.SubmittedVersion = "2.0";
    s.ListedVersion = "1.9";
    s.Downloads = "1,234";
    s.Votes = "3";
    const auto rows = FillStatList({s}, {}, {});
    ASSERT_EQ(rows.size(), 1u);
    // Votes was set to "3" but still shows "---", so the dash follows the site's flags and not
    // whether a value is empty.
    const std::array<std::string, 7> cells = {"YES", "2.0", "1.9", "1,234", "---", "---", "---"};
    EXPECT_EQ(rows[0].Cells, cells);
}

}  // namespace
}  // namespace app
