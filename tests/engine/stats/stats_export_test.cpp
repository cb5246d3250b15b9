#include "engine/stats/stats_export.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/date_time.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/site_record.h"

namespace engine {
namespace {

std::string Golden(const char* name) {
    return platform::ReadFileOrThrow(std::string(TARVOLEN_TEST_DATA) + "/stats/" + name);
}

std::vector<StatsRow> Rows() {
    return {{"Alpha", {"YES", "2.1", "2.10", "<b>12</b>", "5", "4", "3"}},
            {"Caf\xC3\xA9 & Co", {"NO", "", "---", "---", "---", "---", "---"}}};
}

const StatsSummary kSummary{5'000'000'000, 2, 1, 2};

TEST(StatsExport, GoldenFiles) {
    const platform::DateTime now = platform::EncodeDate(2026, 3, 14) + 0.5;
    EXPECT_EQ(StatsXml("Tom & Jerry", "2.1", kSummary, Rows(), now), Golden("stats.xml"));
    EXPECT_EQ(StatsHtml("Tom & Jerry", "2.1", kSummary, Rows(), now), Golden("stats.html"));
}

TEST(StatsExport, XmlDropsForbiddenControlCharacters) {
    std::vector<StatsRow> rows = {
        {"A\x01"
         "B",
         {"YES", "", "", "", "", "", ""}}};
    const std::string xml = StatsXml("N", "V", kSummary, rows, 0);
    EXPECT_NE(xml.find("<Name>AB</Name>"), std::string::npos);
    // U+FFFF and U+FFFE are no XML characters either, not even as references.
    rows[0].Caption =
        "A\xEF\xBF\xBF"
        "B\xEF\xBF\xBE\xE2\x82\xAC";
    EXPECT_NE(StatsXml("N", "V", kSummary, rows, 0).find("<Name>AB\x80</Name>"), std::string::npos);
}

TEST(StatsExport, FileNames) {
    const platform::DateTime now = platform::EncodeDate(2026, 3, 4);
    EXPECT_EQ(StatsExportDefaultName("Notes", "2.1", now), "Notes_2.1_Stats_04-Mar-2026.");
    struct Case {
        std::string Chosen;
        bool Xml;
        std::string File;
    };
    const Case cases[] = {
        {"report", true, "report.xml"},       {"report.", true, "report.xml"},
        {"report.Html", true, "report.Html"}, {"report", false, "report.html"},
        {"report.XML", false, "report.XML"},  {"report.htm", false, "report.htm.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatsExportFileName(c.Chosen, c.Xml), c.File) << c.Chosen;
}

TEST(StatsSummaries, CountersFromATable) {
    auto site = [](std::string downloads, bool publishes, std::string listed, std::string version) {
        sitedb::SitesR s;
        s.Downloads = std::move(downloads);
        s.StatsInfo[2] = publishes;
        s.Listed = std::move(listed);
        s.ListedVersion = std::move(version);
        return s;
    };
    const std::vector<sitedb::SitesR> sites = {
        site("1,234", true, "YES", "2.10"),
        site("12k", true, "YES", "2.0"),
        site("500", false, "NO", ""),
        site("4000000000", true, "yes", "2.1"),
        site("", true, "", ""),
    };
    EXPECT_EQ(SummariseStats(sites, 3, "2.1"), (StatsSummary{4'000'001'234, 2, 2, 3}));
    // An empty version field does not count the sites without a listed version.
    EXPECT_EQ(SummariseStats(sites, 3, "").LatestVersionListedOn, 0);
    // Counts a page made up stay at the largest total instead of wrapping round.
    const std::vector<sitedb::SitesR> huge = {site("-5", true, "", ""),
                                              site("9223372036854775807", true, "", ""),
                                              site("9223372036854775807", true, "", "")};
    EXPECT_EQ(SummariseStats(huge, 3, "").TotalDownloads, std::numeric_limits<std::int64_t>::max());
}

TEST(StatsRows, UnpublishedValuesShowDashes) {
    sitedb::SitesR s;
    s.SiteName = "Alpha";
    s.Listed = "YES";
    s.Downloads = "12";
    s.StatsInfo = {false, true, false, true, true, true};
    const StatsRow row = StatsRowOf(s);
    EXPECT_EQ(row.Cells[3], "---");
    EXPECT_EQ(row.Cells[0], "YES");
}

}  // namespace
}  // namespace engine
