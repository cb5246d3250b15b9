// The demo: its program folder, opened as the program opens it, the update server's folder
// the sites come from, and a run over those sites against the demo site server, each site
// ending the way the demo promises.
#include "tools/demo/demo_sites.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_state.h"
#include "engine/run/headless_driver.h"
#include "platform/date_time.h"
#include "platform/files/app_folder.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "product/catalogue.h"
#include "product/editor/field_rules.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A demo folder opened as the program opens it, with the demo product in the editor.
struct OpenedDemo {
    // A fixed clock, so nothing the program writes while the demo is open depends on the wall
    // clock.
    support::FixedClock clock{platform::EncodeDate(2026, 3, 14) + 0.5};
    app::MainState state;

    explicit OpenedDemo(const fs::path& folder) : state(folder) {
        // The address lister handed to the state always returns just the loopback address,
        // whatever network the machine has.
        app::StartMainState(
            state, {folder, &clock, 4242, [] { return std::vector<std::string>{"127.0.0.1"}; }});
        state.Sites->LoadSites();
        const auto companies = product::ListCompanies(state.ProductsFolder);
        const auto company = std::find_if(companies.begin(), companies.end(),
                                          [](const auto& c) { return c.Name == demo::kCompany; });
        // The product is opened only when the demo company is in the catalogue; otherwise the
        // editor keeps the record MainState started with.
        if (company != companies.end())
            state.Product->EditProduct({*company, demo::kProduct});
    }
    // Pairs with StartMainState in the constructor. Tests that open the same folder twice rely on
    // the first OpenedDemo's scope ending before the second one starts.
    ~OpenedDemo() { app::EndMainState(state); }
    product::ProductRecord& Product() { return state.Product->Editor; }
};

// Host:port for the demo sites, then the update port and the SMTP port. The first test reads 18421
// and "18425" back from the written Install.ini and settings.
demo::DemoServers Servers(const std::string& hostPort = "127.0.0.1:18480") {
    return {hostPort, 18421, 18425};
}

// The update's result without the update: the served index and archives as "Sites\".
void InstallServedSites(const fs::path& served, const fs::path& folder) {
    // Same files the update would leave: Sites\sites.dat as the index, plus one archive per site
    // under the site's own name.
    const fs::path sites = folder / "Sites";
    fs::create_directories(sites);
    // The served sites.dat is a zip holding exactly one member, the index, which extracts into
    // Sites\.
    ASSERT_EQ(platform::zip::CountEntries(served / "sites.dat"), 1);
    ASSERT_EQ(platform::zip::ExtractMembers(served / "sites.dat", sites), 1);
    for (const demo::DemoSite& site : demo::DemoSites()) {
        // Served archives are named in lower case and installed ones keep the site's name: "Demo
        // Slow" is read from "demo slow.dat" and copied to "Demo Slow.dat".
        std::string lower = site.Name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        ASSERT_TRUE(fs::exists(served / (lower + ".dat"))) << site.Name;
        fs::copy_file(served / (lower + ".dat"), sites / (site.Name + ".dat"));
    }
}

TEST(DemoFolder, ItsProductPassesTheProgramsFieldCheckAndItsSettingsNameTheServers) {
    support::TempFolder home;
    const fs::path folder = home.path() / "Demo";
    ASSERT_TRUE(demo::WriteDemoFolder(folder, Servers()));

    OpenedDemo opened(folder);
    // The demo folder opens as an installed one, with no first-run state and nothing to do at
    // activation.
    EXPECT_FALSE(opened.state.FirstRun);
    EXPECT_EQ(app::Activate(opened.state), app::FirstActivationAction::None);
    // No sites yet: they arrive by the update from the server Install.ini names.
    EXPECT_EQ(opened.state.Sites->Count(), 0u);
    EXPECT_EQ(opened.state.Install.UpdateHost, "127.0.0.1");
    EXPECT_EQ(opened.state.Install.UpdatePort, 18421);
    EXPECT_EQ(opened.state.Install.UpdateUser, demo::kUpdateUser);
    EXPECT_EQ(opened.state.Install.UpdatePassword, demo::kUpdatePassword);
    const app::Settings& settings = opened.state.Settings.Values;
    EXPECT_EQ(settings.SMTPServer, "127.0.0.1");
    EXPECT_EQ(settings.SMTPPort, "18425");
    EXPECT_FALSE(settings.DoNotUseSMTP);
    EXPECT_TRUE(settings.ValidateLinks);

    product::ProductRecord& p = opened.Product();
    ASSERT_EQ(p.Program_Name, demo::kProduct);
    product::CheckContext context;
    sitedb::SiteAccounts& accounts = opened.state.Accounts;
    // The field check reaches the common login and password through OtherText. Only those two tags
    // resolve, to the state's accounts; any other tag gets null.
    context.OtherText = [&accounts](const std::string& tag) -> std::string* {
        if (tag == "Common_Login")
            return &accounts.CommonLogin;
        if (tag == "Common_Password")
            return &accounts.CommonPassword;
        return nullptr;
    };
    const product::ExamineResult result = product::ExamineErrors(p, false, context);
    // Guards against a vacuous pass: with no visits, the loop below would check nothing.
    ASSERT_FALSE(result.Visits.empty());
    for (const product::FieldVisit& visit : result.Visits)
        EXPECT_TRUE(visit.Check.Passed()) << visit.Field.Tag << ": " << visit.Check.Message;
    // The product's addresses are the demo server's, so the link check reaches them.
    for (const std::string* url : {&p.Application_Icon_URL, &p.Application_Screenshot_URL,
                                   &p.Primary_Download_URL, &p.Application_XML_File_URL})
        EXPECT_EQ(url->rfind("http://127.0.0.1:18480/", 0), 0u) << *url;
    // File_Size_Bytes must equal the upload file's real size; the demo writer derives both from
    // the same byte count.
    EXPECT_EQ(fs::file_size(demo::DemoUploadFile(folder)),
              static_cast<std::uintmax_t>(std::stoi(p.File_Size_Bytes)));
}

TEST(DemoFolder, KeepsTheUsersProductUntilReset) {
    support::TempFolder home;
    const fs::path folder = home.path() / "Demo";
    ASSERT_TRUE(demo::WriteDemoFolder(folder, Servers()));
    {
        OpenedDemo opened(folder);
        // Saved through the editor's own save, so the second opening reads the change from disk
        // rather than from memory.
        opened.Product().Program_System_Requirements = "A fast keyboard";
        ASSERT_EQ(opened.state.Product->Button23Click().Outcome, product::SaveOutcome::Saved);
    }
    fs::create_directories(folder / "Sites");
    platform::SaveStringToFile(folder / "Sites" / "sites.dat", "<SITE>\r\n</SITE>");

    // A later start for other ports: the settings follow, the product and sites stay.
    EXPECT_FALSE(demo::WriteDemoFolder(folder, {"127.0.0.1:19000", 19001, 19002}));
    {
        OpenedDemo opened(folder);
        EXPECT_EQ(opened.Product().Program_System_Requirements, "A fast keyboard");
        EXPECT_EQ(opened.state.Settings.Values.SMTPPort, "19002");
        EXPECT_EQ(opened.state.Install.UpdatePort, 19001);
    }
    EXPECT_TRUE(fs::exists(folder / "Sites" / "sites.dat"));

    // With reset, Products and Sites are removed, so the product is written anew (true) and its
    // requirements text is back to the written one.
    EXPECT_TRUE(demo::WriteDemoFolder(folder, Servers(), true));
    EXPECT_FALSE(fs::exists(folder / "Sites"));
    OpenedDemo opened(folder);
    EXPECT_EQ(opened.Product().Program_System_Requirements, "Any computer with a keyboard");
}

TEST(DemoFolder, ARunOverTheServedSitesEndsEachAsTheDemoSays) {
    support::TempFolder home;
    const fs::path folder = home.path() / "Demo";
    const fs::path served = home.path() / "update-server";
    loopback::HttpServer server;
    // Zero pace: every route answers at once, and only Demo Slow still never answers.
    demo::ServeDemoSites(server, 0ms);
    demo::WriteUpdateServerFolder(served, server.HostPort());
    EXPECT_TRUE(fs::exists(served / "version.inf"));
    // The demo's HTTP address is this server's real host:port rather than the default, so the
    // product's URLs and the sites' blocks point at it.
    demo::WriteDemoFolder(folder, Servers(server.HostPort()));
    InstallServedSites(served, folder);

    OpenedDemo opened(folder);
    std::vector<std::string> names;
    for (const demo::DemoSite& site : demo::DemoSites()) {
        ASSERT_GE(opened.state.Sites->FindDBIndex(site.Name), 0) << site.Name;
        // The mail site needs the mail sink; the window's demo test meets it.
        if (site.Name != demo::kMailSite)
            names.push_back(site.Name);
    }
    opened.state.Product->GetValues();

    engine::HeadlessDriver driver(*opened.state.Sites, opened.state.Accounts, opened.clock);
    engine::HeadlessRunInputs inputs;
    inputs.AppFolder = folder;
    inputs.ProductFolder = opened.state.Product->ProductFolder();
    inputs.Product = opened.state.Product->Values;
    inputs.Sites = names;
    // Link validation is off, and an HTTPExpire of 1 keeps Demo Slow's unanswered request short;
    // that site must still end as "Timeout".
    inputs.Settings.ValidateLinks = false;
    inputs.Settings.Request.HTTPExpire = 1;
    app::MainState& state = opened.state;
    // SiteRules is optional; when the state has none, the run gets null.
    inputs.Rules = state.SiteRules ? &*state.SiteRules : nullptr;
    // The driver asks for local addresses through this, which lands in GetLocalIP on the same
    // state.
    inputs.RefreshLocalAddresses = [&state] { app::GetLocalIP(state); };
    driver.Run(inputs);

    // Step 1's page holds one row per site in the run. Each row's Result must be the Word its
    // DemoSite gives, e.g. "Error" for Demo Empty.
    const engine::RunPageState page = driver.Model().Page(engine::RunPage::Step1);
    for (const demo::DemoSite& site : demo::DemoSites()) {
        if (site.Name == demo::kMailSite)
            continue;
        const auto row = std::find_if(page.SiteRows.begin(), page.SiteRows.end(),
                                      [&](const auto& r) { return r.Site == site.Name; });
        ASSERT_NE(row, page.SiteRows.end()) << site.Name;
        EXPECT_EQ(row->Result, site.Word) << site.Name << ": " << site.Behaviour;
    }
    // The listing site's steps stored what its search page showed: that it is listed, the listed
    // version and the download count.
    const sitedb::SitesR& listed =
        opened.state.Sites->Site(opened.state.Sites->FindDBIndex(demo::kListingSite));
    EXPECT_EQ(listed.Listed, "YES");
    EXPECT_EQ(listed.ListedVersion, demo::kListedVersion);
    EXPECT_EQ(listed.Downloads, demo::kListedDownloads);
}

TEST(DemoFolder, LeavesAFolderOfItsOwnAlone) {
    support::TempFolder home;
    const fs::path folder = home.path() / "Mine";
    fs::create_directories(folder / "Products");
    platform::SaveStringToFile(folder / "Prefs.ini", "<SMTP_Server>mail</SMTP_Server>");
    // A non-empty folder with no marker file makes WriteDemoFolder throw before it writes
    // anything, so Prefs.ini keeps its bytes.
    EXPECT_THROW(demo::WriteDemoFolder(folder, Servers()), std::runtime_error);
    EXPECT_EQ(platform::LoadFileToString(folder / "Prefs.ini"), "<SMTP_Server>mail</SMTP_Server>");
}

// The demo folder holds the update password and the settings' passwords: it is the user's
// alone, as the program's own folder is, also over a folder an earlier demo left open.
TEST(DemoFolder, ItsFolderAndSecretsAreTheUsersAlone) {
    // The empty name checks the folder itself: read, write and execute for the owner only. The two
    // ini files get owner read and write only.
    const struct {
        const char* Name;
        fs::perms Mode;
    } expected[] = {
        {"", fs::perms::owner_all},
        {"Install.ini", fs::perms::owner_read | fs::perms::owner_write},
        {"Prefs.ini", fs::perms::owner_read | fs::perms::owner_write},
    };
    support::TempFolder home;
    const fs::path folder = home.path() / "Demo";
    // The second pass loosens the folder and both files the first pass wrote, then writes the demo
    // again over them.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an open folder" : "new");
        if (earlier) {
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
            for (const char* file : {"Install.ini", "Prefs.ini"})
                fs::permissions(folder / file, fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::others_read);
        }
        demo::WriteDemoFolder(folder, Servers());
        for (const auto& e : expected) {
            // Masking with perms::all drops the setuid, setgid and sticky bits, so only the nine
            // mode bits are compared.
            EXPECT_EQ(fs::status(folder / e.Name).permissions() & fs::perms::all, e.Mode) << e.Name;
        }
    }
}

}  // namespace
