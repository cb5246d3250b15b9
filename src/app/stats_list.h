#pragma once

#include <string>
#include <vector>

#include "engine/stats/stats_export.h"
#include "sitedb/site_record.h"

namespace app {

// The open product as the statistics list's tests see it.
struct StatListProduct {
    std::string ProgramType;   // `Program_Type`
    std::string OSSupport;     // `Program_OS_Support`
    std::string CategoryText;  // the PAD specific category, else the selected fast category
};

// Whether the unsuitable sites are left out, and what counts as unsuitable.
struct StatListFilter {
    bool HideUnsuitable = false;  // "Auto-hide all unsuitable sites"
    bool OperatorMode = false;    // lists every site that publishes statistics
    std::vector<std::string> BlacklistedSites;
};

// Whether a site that publishes statistics is listed: its OS test, its type and game tests
// and the blacklist, unless the filter is off.
bool ShownInStatList(const sitedb::SitesR& site, const StatListProduct& product,
                     const StatListFilter& filter);

// The statistics list: one row per site that publishes statistics and is shown, by caption.
std::vector<engine::StatsRow> FillStatList(const sitedb::SiteTable& table,
                                           const StatListProduct& product,
                                           const StatListFilter& filter);

}  // namespace app
