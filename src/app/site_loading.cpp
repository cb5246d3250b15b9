#include "app/site_loading.h"

namespace app {

std::vector<SiteLoadInfo> SiteDatabaseLoading::Sites() const {
    std::vector<SiteLoadInfo> sites;
    sites.reserve(sites_.Count());
    for (const sitedb::SitesR& site : sites_.Table()) {
        sites.push_back({site.SiteName, site.LinkRequired, site.OSCat});
    }
    return sites;
}

void SiteDatabaseLoading::LoadSiteNow(int index, const std::string&) {
    // The blocks are read from the archive in memory; nothing needs unpacking to disk first.
    sites_.LoadTheSite(index);
}

}  // namespace app
