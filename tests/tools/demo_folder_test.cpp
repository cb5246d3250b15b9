// The demo: its program folder, opened as the program opens it, and a run over its sites
// against the demo site server, each site ending the way the demo promises.
#include "tools/demo/demo_sites.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_state.h"
#include "engine/run/headless_driver.h"
#include "platform/date_time.h"
#include "platform/tag_line_file.h"
#include "product/catalogue.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DemoFolder, ARunOverItEndsEachSiteAsTheDemoSays) {
    support::TempFolder home;
    const fs::path folder = home.path() / "Demo";
    loopback::HttpServer server;
    demo::ServeDemoSites(server, 0ms);
    // A second start writes the sites again for its own server.
    demo::WriteDemoFolder(folder, "127.0.0.1:1");
    demo::WriteDemoFolder(folder, server.HostPort());

    // Started on the folder as the program is: settings read, no first-run questions.
    support::FixedClock clock(platform::EncodeDate(2026, 3, 14) + 0.5);
    app::MainState state(folder);
    app::StartMainState(
        state, {folder, &clock, 4242, [] { return std::vector<std::string>{"127.0.0.1"}; }});
    ASSERT_FALSE(state.FirstRun);
    EXPECT_EQ(app::Activate(state), app::FirstActivationAction::None);
    EXPECT_EQ(state.Settings.Values.HTTPExpire, demo::kHttpExpire);
    state.Sites->LoadSites();
    EXPECT_TRUE(state.Sites->SkippedSites().empty());

    std::vector<std::string> names;
    for (const demo::DemoSite& site : demo::DemoSites()) {
        names.push_back(site.Name);
        ASSERT_GE(state.Sites->FindDBIndex(site.Name), 0) << site.Name;
    }
    const auto companies = product::ListCompanies(state.ProductsFolder);
    const auto company = std::find_if(companies.begin(), companies.end(),
                                      [](const auto& c) { return c.Name == demo::kCompany; });
    ASSERT_NE(company, companies.end());
    state.Product->EditProduct({*company, demo::kProduct});
    state.Product->GetValues();
    EXPECT_EQ(state.Product->Values.Program_Name, demo::kProduct);

    engine::HeadlessDriver driver(*state.Sites, state.Accounts, clock);
    engine::HeadlessRunInputs inputs;
    inputs.AppFolder = folder;
    inputs.ProductFolder = state.Product->ProductFolder();
    inputs.Product = state.Product->Values;
    inputs.Sites = names;
    inputs.Settings.ValidateLinks = state.Settings.Values.ValidateLinks;
    inputs.Settings.DoNotUseSMTP = state.Settings.Values.DoNotUseSMTP;
    inputs.Settings.Request.HTTPExpire = state.Settings.Values.HTTPExpire;
    inputs.Rules = state.SiteRules ? &*state.SiteRules : nullptr;
    inputs.RefreshLocalAddresses = [&state] { app::GetLocalIP(state); };
    driver.Run(inputs);

    const engine::RunPageState page = driver.Model().Page(engine::RunPage::Step1);
    for (const demo::DemoSite& site : demo::DemoSites()) {
        const auto row = std::find_if(page.SiteRows.begin(), page.SiteRows.end(),
                                      [&](const auto& r) { return r.Site == site.Name; });
        ASSERT_NE(row, page.SiteRows.end()) << site.Name;
        EXPECT_EQ(row->Result, site.Word) << site.Name << ": " << site.Behaviour;
    }
    EXPECT_EQ(page.Counters.Successful, 2);
    // The product's status file has what the run did.
    const std::string status =
        platform::LoadFileToString(state.Product->ProductFolder() / "sites.dat");
    EXPECT_NE(status.find("Demo Files"), std::string::npos);
    app::EndMainState(state);
}

TEST(DemoFolder, LeavesAFolderOfItsOwnAlone) {
    support::TempFolder home;
    const fs::path folder = home.path() / "Mine";
    fs::create_directories(folder / "Products");
    platform::SaveStringToFile(folder / "Prefs.ini", "<SMTP_Server>mail</SMTP_Server>");
    EXPECT_THROW(demo::WriteDemoFolder(folder, "127.0.0.1:1"), std::runtime_error);
    EXPECT_EQ(platform::LoadFileToString(folder / "Prefs.ini"), "<SMTP_Server>mail</SMTP_Server>");
}

}  // namespace
