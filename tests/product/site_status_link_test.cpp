/*
 * Connects a real site database to a product session through SiteDatabaseStatus. A save writes the
 * site table's status into the product folder, and opening the product reads it back into the
 * table.
 */
#include "product/site_status_link.h"

#include <gtest/gtest.h>

#include "product/catalogue.h"
#include "product_fixture.h"

namespace product {
namespace {

namespace fs = std::filesystem;

TEST(SiteDatabaseStatus, SaveChangesWritesAndOpeningReadsTheSiteStatus) {
    support::TempFolder home;
    const fs::path products = home.path() / "Products";
    sitedb::NoSitesView view;
    sitedb::SiteDatabase database({home.path(), home.path() / "Temp00001"}, &view);
    sitedb::SiteTable table(1);
    table[0].SiteName = "Alpha";
    database.SetTable(std::move(table));
    database.ClearSites();
    SiteDatabaseStatus sites(database, view);
    sitedb::SiteAccounts accounts;
    testing::FixedClock clock;
    ProductSession session(products, home.path() / "states.dat", accounts, sites, clock);

    const CompanyEntry company = CreateCompany(products, "Acme");
    ASSERT_EQ(session.NewProduct(company, "Tool", "1").Check, NameCheck::Ok);
    // Set after NewProduct, so the saved sites.dat carries "Games". The later "Other" is replaced
    // when EditProduct reads that file back.
    database.Site(0).Category = "Games";
    ASSERT_EQ(session.Button23Click().Outcome, SaveOutcome::Saved);
    EXPECT_TRUE(fs::exists(products / "Acme" / "Tool" / "sites.dat"));

    database.Site(0).Category = "Other";
    session.EditProduct({company, "Tool"});
    EXPECT_EQ(database.Site(0).Category, "Games");
}

}  // namespace
}  // namespace product
