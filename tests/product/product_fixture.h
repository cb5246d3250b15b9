/*
 * Shared doubles and a fixture for product session tests: a clock fixed on one day, a site-status
 * fake that logs each call it gets, and a temporary products folder with a session built over it.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/files/tag_line_file.h"
#include "product/product_session.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

namespace product::testing {

struct FixedClock : support::FixedClock {
    // In the session tests, new products saved with this clock stamp Edit_Date as 07-03-2026.
    FixedClock() : support::FixedClock(platform::EncodeDate(2026, 3, 7) + 0.5) {}
};

// Site status that records what the product files asked of it.
class FakeSites : public ISiteStatus {
  public:
    void ClearSites() override { calls.push_back("clear"); }
    void ReadSiteStatus(const std::filesystem::path& folder) override {
        calls.push_back("read " + folder.filename().string());
    }
    void SaveSites(const std::filesystem::path& folder) override {
        calls.push_back("save " + folder.filename().string());
        // Writing a real sites.dat lets tests check the file a save leaves behind in the product
        // folder.
        platform::SaveListToFile(folder / "sites.dat", {"<Site_Name>Alpha</Site_Name>"});
    }
    void RefreshSites() override { calls.push_back("refresh"); }

    std::vector<std::string> calls;
};

// A products folder with a session over it.
struct SessionFixture {
    support::TempFolder temp;
    std::filesystem::path products = temp.path() / "Products";
    std::filesystem::path states = temp.path() / "states.dat";
    sitedb::SiteAccounts accounts;
    FakeSites sites;
    FixedClock clock;
    // It is declared last because it takes references to the members above, which are built first
    // in declaration order.
    ProductSession session{products, states, accounts, sites, clock};

    std::string Read(const std::filesystem::path& relative) const {
        return platform::LoadFileToString(products / relative);
    }
};

}  // namespace product::testing
