#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"

namespace sitedb {
struct SitesR;
}

namespace engine {

// A row of the statistics list: the site, then "Listed", "Submitted Version",
// "Version Listed", "No. Downloads", "Site's Rating", "User's Rating", "Votes".
struct StatsRow {
    std::string Caption;
    std::array<std::string, 7> Cells;
    bool operator==(const StatsRow&) const = default;
};

// A site's row; a value the site does not publish shows "---".
StatsRow StatsRowOf(const sitedb::SitesR& site);

// The three summaries over the whole site table, and the rows shown.
struct StatsSummary {
    std::int64_t TotalDownloads = 0;
    int ListedOn = 0;
    int LatestVersionListedOn = 0;
    int ShownSites = 0;
    bool operator==(const StatsSummary&) const = default;
};
StatsSummary SummariseStats(const std::vector<sitedb::SitesR>& sites, int shownRows,
                            std::string_view productVersion);

// The export as the file holds it: CR LF lines in Windows-1252, characters it lacks as
// numeric character references. Both are given "now" once.
std::string StatsXml(std::string_view name, std::string_view version, const StatsSummary& summary,
                     const std::vector<StatsRow>& rows, platform::DateTime now);
std::string StatsHtml(std::string_view name, std::string_view version, const StatsSummary& summary,
                      const std::vector<StatsRow>& rows, platform::DateTime now);

// The name the save dialog offers: N + "_" + V + "_Stats_" + "dd-mmm-yyyy" + ".".
std::string StatsExportDefaultName(std::string_view name, std::string_view version,
                                   platform::DateTime now);
// The file written for a chosen name: a final "." dropped, ".xml" or ".html" added unless the
// name already ends with "XML" or "HTML", ignoring case.
std::string StatsExportFileName(std::string chosen, bool xml);

}  // namespace engine
