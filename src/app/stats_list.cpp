#include "app/stats_list.h"

#include <algorithm>

#include "platform/text/ascii_case.h"
#include "platform/text/text_search.h"
#include "sitedb/sitelist/suitability.h"

namespace app {

bool ShownInStatList(const sitedb::SitesR& site, const StatListProduct& product,
                     const StatListFilter& filter) {
    if (filter.OperatorMode || !filter.HideUnsuitable)
        return true;
    if (!sitedb::OsSupportMatches(site.OSSupport, product.OSSupport))
        return false;
    if (sitedb::RefusesProgramType(site, product.ProgramType, product.CategoryText))
        return false;
    return !platform::ListContains(filter.BlacklistedSites, site.SiteName);
}

std::vector<engine::StatsRow> FillStatList(const sitedb::SiteTable& table,
                                           const StatListProduct& product,
                                           const StatListFilter& filter) {
    std::vector<engine::StatsRow> rows;
    for (const sitedb::SitesR& site : table) {
        if (site.Stats && ShownInStatList(site, product, filter))
            rows.push_back(engine::StatsRowOf(site));
    }
    // Captions in ascending order as a list sorts them: letters alike in either case, the
    // exact spelling only to keep the order fixed.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const engine::StatsRow& a, const engine::StatsRow& b) {
                         const std::string fa = platform::AsciiUpper(a.Caption);
                         const std::string fb = platform::AsciiUpper(b.Caption);
                         return fa != fb ? fa < fb : a.Caption < b.Caption;
                     });
    return rows;
}

}  // namespace app
