#include "app/site_loading.h"

#include "sitedb/site_accounts.h"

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

void SiteDatabaseLoading::LoadPasswords() {
    if (accounts_ != nullptr)
        sitedb::LoadPasswords(sites_.Table(), *accounts_);
}

std::vector<std::string> SiteDatabaseLoading::LoadColumnLayout() {
    return list_ ? list_->LoadColumnLayout() : std::vector<std::string>{};
}

void SiteDatabaseLoading::LoadFilter() {
    if (list_)
        list_->LoadFilter(list_->Today());
}

void SiteDatabaseLoading::LoadFastCats() {
    if (list_)
        list_->LoadFastCats();
}

void SiteDatabaseLoading::HoldSiteLists(bool hold) {
    if (list_)
        list_->HoldRefreshes(hold);
}

void SiteDatabaseLoading::CheckSitesComplexity() {
    sites_.CheckSitesComplexity();
    // The rows are built again, so no row keeps the place of a removed site.
    if (list_)
        list_->RefreshSites();
}

}  // namespace app
