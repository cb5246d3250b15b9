/*
 * Tests program start-up. StartMainState runs on a fresh and on an existing program folder with a
 * fixed clock, seed and address list. Activate's first-activation choice is checked, along with
 * loading or failing to load the site rules file. Shorter cases cover the session number's format,
 * the ordering of local addresses, the small-screen rule and the build texts.
 */
#include "app/main_state.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/build_info.h"
#include "app/local_addresses.h"
#include "platform/files/tag_line_file.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class StartupTest : public ::testing::Test {
  protected:
    // The "Program" folder does not exist yet, so a first run must create it.
    void SetUp() override { folder_ = temp_.path() / "Program"; }
    app::StartupInputs Inputs() const {
        app::StartupInputs in;
        in.AppFolder = folder_;
        in.Clock = &clock_;
        in.RandomSeed = 7;
        // The address list is injected so the expected order does not depend on the machine.
        in.ListAddresses = [] { return std::vector<std::string>{"10.0.0.1", "10.1.2.3"}; };
        return in;
    }

    support::TempFolder temp_;
    fs::path folder_;
    support::FixedClock clock_{38582.5};
};

TEST_F(StartupTest, FirstRunMakesTheFoldersAndKeepsDefaults) {
    app::MainState state(folder_);
    app::StartMainState(state, Inputs());
    EXPECT_TRUE(state.FirstRun);
    EXPECT_TRUE(state.FirstActivation);
    EXPECT_FALSE(state.OperatorMode);
    EXPECT_DOUBLE_EQ(state.Today, 38582.5);
    EXPECT_EQ(state.LayoutKey, "ProductsPage");
    EXPECT_EQ(state.Settings.Values.XMLDir, folder_.string() + "/");
    EXPECT_EQ(state.LocalIPAddresses,
              (std::vector<std::string>{"10.1.2.3", "10.0.0.1", "", "0.0.0.0"}));
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / "Submits").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The submits folder is created with owner-only permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(folder_ / "Prefs.ini"));  // nothing is saved at start

    EXPECT_EQ(app::Activate(state), app::FirstActivationAction::OfferPreferences);
    // Ticking "update on start" now does not start an update in the same run.
    state.Settings.Values.UpdateOnStart = true;
    // Only the first call makes a choice, so a setting changed after it has no effect in this run.
    EXPECT_EQ(app::Activate(state), app::FirstActivationAction::None);
}

TEST_F(StartupTest, ExistingSettingsAreLoadedAndMayAskForAnUpdate) {
    fs::create_directories(folder_);
    // The file is named "PREFS.INI" and the folder "submits", yet both are found, so these lookups
    // ignore case.
    platform::SaveStringToFile(folder_ / "PREFS.INI",
                               "<Update_On_Start>Y</Update_On_Start>\r\n<SMTP_Port>26</SMTP_Port>");
    platform::SaveStringToFile(folder_ / "blacklist.ini", "Bad Site");
    // An empty "submitter.yes" file is enough to turn operator mode on.
    platform::SaveStringToFile(folder_ / "submitter.yes", "");
    fs::create_directories(folder_ / "submits");
    app::MainState state(folder_);
    app::StartMainState(state, Inputs());
    EXPECT_FALSE(state.FirstRun);
    EXPECT_TRUE(state.OperatorMode);
    EXPECT_EQ(state.Settings.Values.SMTPPort, "26");
    EXPECT_EQ(state.Settings.BlacklistedSites, std::vector<std::string>{"Bad Site"});
    EXPECT_FALSE(fs::exists(folder_ / "Submits"));  // the existing folder is used
    EXPECT_EQ(app::Activate(state), app::FirstActivationAction::UpdateSiteDatabase);
    // The update is asked for once; the next activation returns None.
    EXPECT_EQ(app::Activate(state), app::FirstActivationAction::None);
}

// The rules' data is read once as the program starts: its own copy first; a file that cannot
// be read leaves the rules off with one note.
TEST_F(StartupTest, SiteRulesAreReadAtStartOrLeftOffWithANote) {
    fs::create_directories(folder_);
    platform::SaveStringToFile(
        folder_ / "site_rules.dat",
        "<DomainSiteA>regnow.test</DomainSiteA>\r\n<SiteDPair>1 2</SiteDPair>");
    app::MainState state(folder_);
    app::StartMainState(state, Inputs());
    ASSERT_TRUE(state.SiteRules);
    EXPECT_EQ(state.SiteRules->DomainSites[0], "regnow.test");
    EXPECT_EQ(state.SiteRules->SiteDPairs.size(), 1u);
    EXPECT_EQ(state.StartupNote, "");

    // A folder named like the data file fails to read the same way a missing file does, switching
    // the rules off and naming the file in the note.
    fs::create_directories(temp_.path() / "folder.dat");
    for (const fs::path& file : {temp_.path() / "missing.dat", temp_.path() / "folder.dat"}) {
        SCOPED_TRACE(file.filename().string());
        const std::string note = app::LoadSiteRules(state, file);
        EXPECT_FALSE(state.SiteRules);
        EXPECT_EQ(note.rfind("Site-specific rules are off: ", 0), 0u) << note;
        EXPECT_NE(note.find(file.filename().string()), std::string::npos) << note;
    }
}

TEST(SessionNumber, AlwaysFiveDigits) {
    // Every seed from 1 to 199 must give exactly five digits.
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        const std::string n = app::DrawSessionNumber(seed);
        ASSERT_EQ(n.size(), 5u);
        for (const char c : n)
            ASSERT_TRUE(c >= '0' && c <= '9') << n;
    }
}

TEST(LocalAddresses, OrderForConnections) {
    EXPECT_EQ(app::OrderLocalAddresses({"192.168.0.1", "10.0.0.1", "192.168.1.5"}),
              (std::vector<std::string>{"192.168.1.5", "10.0.0.1", "", "0.0.0.0"}));
    // Of several addresses ending in .0.1 the one listed first ends last.
    EXPECT_EQ(app::OrderLocalAddresses({"10.0.0.1", "172.16.0.1", "8.8.4.4"}),
              (std::vector<std::string>{"8.8.4.4", "172.16.0.1", "10.0.0.1", "", "0.0.0.0"}));
    EXPECT_EQ(app::OrderLocalAddresses({}), (std::vector<std::string>{"", "0.0.0.0"}));
}

TEST(SmallScreen, BothDimensionsMustBeBelowTheLimits) {
    // A 1024-wide screen is not small even at 600 high, because both dimensions must be below the
    // limits.
    EXPECT_FALSE(app::IsSmallScreen(1024, 600));
    EXPECT_TRUE(app::IsSmallScreen(800, 600));
    EXPECT_FALSE(app::IsSmallScreen(800, 768));
}

TEST(BuildInfo, TitleAboutLineAndWelcome) {
    EXPECT_EQ(app::ApplicationTitle(), "Tarvolen 1.32");
    EXPECT_EQ(app::AboutLine(), "Tarvolen v1.32 by Orvane      Released: 18 August 2005");
    EXPECT_EQ(app::FirstRunQuestion(),
              "Welcome to Tarvolen of Orvane!\r\n\r\nThis is the first execution of Tarvolen. "
              "It is recommended to configure program before using it, would you like to do "
              "it now?\r\n\r\nYou can do it later by clicking the \"Preferences\" menu item.");
}

}  // namespace
