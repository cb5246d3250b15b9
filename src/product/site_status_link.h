#pragma once

#include "product/product_session.h"
#include "sitedb/site_database.h"
#include "sitedb/site_view.h"

namespace product {

// The product files' view of the site database: its per-product status file and the Sites
// page that shows it.
class SiteDatabaseStatus : public ISiteStatus {
  public:
    SiteDatabaseStatus(sitedb::SiteDatabase& database, sitedb::ISitesView& view)
        : database_(database), view_(view) {}

    void ClearSites() override { database_.ClearSites(); }
    void ReadSiteStatus(const std::filesystem::path& productFolder) override {
        database_.LoadSiteStatus(productFolder);
    }
    void SaveSites(const std::filesystem::path& productFolder) override {
        database_.SaveSites(productFolder);
    }
    void RefreshSites() override { view_.RefreshSites(); }

  private:
    sitedb::SiteDatabase& database_;
    sitedb::ISitesView& view_;
};

}  // namespace product
