#include "app/site_loading.h"

#include <filesystem>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/main_state.h"
#include "platform/zip/zip_archive.h"
#include "site_fixture.h"
#include "support/temp_folder.h"
#include "support/zip_bytes.h"

namespace {

class View : public app::ILoadingView {
  public:
    std::vector<std::string> labels;
    std::function<void(const std::string&)> onLabel;
    std::string failAt;  // a first label that starts so fails, as a window may
    void Open() override {}
    void SetLabel1(const std::string& t) override {
        if (!failAt.empty() && t.starts_with(failAt))
            throw std::runtime_error("the window is gone");
        labels.push_back(t);
    }
    void SetLabel2(const std::string& t) override {
        labels.push_back(t);
        if (onLabel)
            onLabel(t);
    }
    void Close() override {}
    void ShowFirstPage() override {}
};

TEST(SiteLoading, LoadsTheIndexAndTheSitesNeededAtStart) {
    support::TempFolder folder;
    WriteSiteFixture(folder.path());
    app::MainState state(folder.path());
    app::StartupInputs in;
    in.AppFolder = folder.path();
    in.ListAddresses = [] { return std::vector<std::string>{}; };
    app::StartMainState(state, in);
    ASSERT_TRUE(std::filesystem::is_directory(state.SessionTempDir));
    EXPECT_EQ(state.SessionTempDir.filename(), "Temp" + state.SessionNumber);

    app::SiteDatabaseLoading loading(*state.Sites);
    View view;
    app::RunLoadingSequence(state, loading, view);

    const sitedb::SiteDatabase& db = *state.Sites;
    ASSERT_EQ(db.Count(), 3u);                              // "Empty" has no archive and is gone
    EXPECT_FALSE(db.Site(db.FindDBIndex("Alpha")).Loaded);  // "yes" is not "YES"
    EXPECT_TRUE(db.Site(db.FindDBIndex("Beta")).Loaded);
    EXPECT_TRUE(db.Site(db.FindDBIndex("Gamma")).Loaded);
    for (const char* text : {"Loading site: Beta", "1 of 4 sites loaded.", "Loading site: Gamma",
                             "2 of 4 sites loaded.", "All sites loaded."}) {
        EXPECT_NE(std::find(view.labels.begin(), view.labels.end(), text), view.labels.end())
            << text;
    }
    // The unpacked members were cleared away.
    EXPECT_TRUE(std::filesystem::is_empty(state.SessionTempDir));

    const auto temp = state.SessionTempDir;
    app::EndMainState(state);
    EXPECT_FALSE(std::filesystem::exists(temp));
}

// Archives from the download server may lie about their members or be damaged, and a name may
// be too long for the files named after it: start-up goes on, and reads nothing onto disk.
TEST(SiteLoading, DamagedArchivesAndUnusableNamesNeverStopStartUp) {
    support::TempFolder folder;
    const std::filesystem::path sites = folder.path() / "Sites";
    const std::string longName(250, 'L');
    std::string index;
    for (const std::string& name :
         {std::string("Liar"), std::string("Broken"), longName, std::string("Good")}) {
        index += "<SITE>\r\n<SITENAME>" + name +
                 "</SITENAME>\r\n<LinkRequired>YES</LinkRequired>\r\n</SITE>\r\n";
    }
    support::WriteFile(sites / "sites.dat", index);
    support::WriteFile(sites / "Liar.dat",
                       support::RawZip({{"Liar.sub", "step", std::uint64_t{1} << 40},
                                        {"Liar.cat", "Games\r\n1"}}));
    support::WriteFile(sites / "Broken.dat",
                       support::RawZip({{"Broken.sub", "step", std::nullopt, std::nullopt, true},
                                        {"Broken.1", "step", std::nullopt, 900000}}));
    support::WriteFile(sites / (longName + ".dat"),
                       support::RawZip({{longName.substr(0, 200) + ".sub", "x"}}));
    platform::zip::WriteArchive(sites / "Good.dat", {{"Good.sub", "step"}});

    app::MainState state(folder.path());
    app::StartupInputs in;
    in.AppFolder = folder.path();
    in.ListAddresses = [] { return std::vector<std::string>{}; };
    app::StartMainState(state, in);
    app::SiteDatabaseLoading loading(*state.Sites);
    View view;
    bool tempEmpty = false;
    view.onLabel = [&](const std::string& text) {
        if (text == "All sites loaded.")
            tempEmpty = std::filesystem::is_empty(state.SessionTempDir);
    };
    const std::vector<app::SiteLoadError> errors = app::RunLoadingSequence(state, loading, view);

    EXPECT_TRUE(state.FirstShowDone);
    EXPECT_TRUE(tempEmpty) << "members were unpacked to disk";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].SiteName, longName);
    const sitedb::SiteDatabase& db = *state.Sites;
    ASSERT_EQ(db.Count(), 3u);
    EXPECT_EQ(db.FindDBIndex(longName), -1);
    const sitedb::SitesR& liar = db.Site(db.FindDBIndex("Liar"));
    EXPECT_TRUE(liar.Loaded);
    EXPECT_TRUE(liar.Blocks().Scripts[0].empty());
    EXPECT_EQ(liar.Blocks().Cat, "Games\r\n1");
    const sitedb::SitesR& broken = db.Site(db.FindDBIndex("Broken"));
    EXPECT_TRUE(broken.Loaded);
    EXPECT_TRUE(broken.Blocks().Scripts[0].empty());
    EXPECT_TRUE(broken.Blocks().Scripts[1].empty());
    EXPECT_EQ(db.Site(db.FindDBIndex("Good")).Blocks().Scripts[0], "step");
    app::EndMainState(state);
}

// The archives read at start are read ahead on worker threads: every record still gets its own
// site's blocks, the labels come in table order, and a record loaded later reads as before.
// Read on the main thread (a few sites) and ahead by several workers (a worker for every few
// dozen sites).
TEST(SiteLoading, SitesReadAheadAtStartGetTheirOwnBlocksInOrder) {
    for (const int count : {40, 300}) {
        SCOPED_TRACE(count);
        const std::string total = std::to_string(count);
        support::TempFolder folder;
        const std::filesystem::path sites = folder.path() / "Sites";
        std::filesystem::create_directories(sites);
        std::string index;
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            const std::string name = "Site" + std::to_string(i);
            names.push_back(name);
            // Every third site wants a back link, every fifth has platform categories.
            index += "<SITE>\r\n<SITENAME>" + name + "</SITENAME>\r\n<LinkRequired>" +
                     (i % 3 == 0 ? "YES" : "NO") + "</LinkRequired>\r\n<OS_Cat>" +
                     (i % 5 == 0 ? "YES" : "NO") + "</OS_Cat>\r\n</SITE>\r\n";
            if (i == 9) {
                // Damaged: read as empty blocks at start, the sequence goes on.
                support::WriteFile(sites / (name + ".dat"), "PK\x03\x04 not an archive");
                continue;
            }
            platform::zip::WriteArchive(sites / (name + ".dat"),
                                        {{name + ".sub", "step of " + name},
                                         {name + ".cod", "<a href=\"http://" + name + "/\">"},
                                         {name + ".caa", "Windows\r\n" + name}});
        }
        support::WriteFile(sites / "sites.dat", index);

        app::MainState state(folder.path());
        app::StartupInputs in;
        in.AppFolder = folder.path();
        in.ListAddresses = [] { return std::vector<std::string>{}; };
        app::StartMainState(state, in);
        app::SiteDatabaseLoading loading(*state.Sites);
        View view;
        const std::vector<app::SiteLoadError> errors =
            app::RunLoadingSequence(state, loading, view);
        EXPECT_TRUE(errors.empty());

        // The same sites read one by one, as a site is loaded on first use.
        sitedb::SiteDatabase oneByOne(state.Sites->Config());
        oneByOne.LoadSites();
        std::vector<std::string> expectedLabels;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const bool early = i % 3 == 0 || i % 5 == 0;
            if (early) {
                expectedLabels.push_back("Loading site: " + names[i]);
                expectedLabels.push_back(std::to_string(i) + " of " + total + " sites loaded.");
            }
            SCOPED_TRACE(names[i]);
            const int at = state.Sites->FindDBIndex(names[i]);
            if (i == 9) {
                EXPECT_EQ(at, -1);  // its archive holds nothing: gone after the integrity check
                continue;
            }
            ASSERT_GE(at, 0);
            const sitedb::SitesR& site = state.Sites->Site(at);
            EXPECT_EQ(site.Loaded, early);
            oneByOne.LoadTheSite(oneByOne.FindDBIndex(names[i]));
            const sitedb::SiteBlocks& want = oneByOne.Site(oneByOne.FindDBIndex(names[i])).Blocks();
            if (!early)
                continue;
            EXPECT_EQ(site.Blocks().Scripts[0], want.Scripts[0]);
            EXPECT_EQ(site.Blocks().Cod, want.Cod);
            EXPECT_EQ(site.Blocks().Caa, want.Caa);
            EXPECT_FALSE(want.Caa.empty());
        }
        std::vector<std::string> loadLabels;
        for (const std::string& label : view.labels) {
            if (label.starts_with("Loading site: ") ||
                label.ends_with(" of " + total + " sites loaded."))
                loadLabels.push_back(label);
        }
        EXPECT_EQ(loadLabels, expectedLabels);

        // A second pass reads every site again, into a new table.
        state.Sites->LoadSites();
        app::RunLoadingSequence(state, loading, view);
        EXPECT_EQ(state.Sites->Site(state.Sites->FindDBIndex("Site3")).Blocks().Scripts[0],
                  "step of Site3");
        app::EndMainState(state);
    }
}

std::size_t ThreadsOfThisProcess() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A loading window that fails once the sites are being read ahead: the sequence ends with
// its error and no read-ahead worker outlives it, so the table can be read again at once
// and every site then gets its own blocks.
TEST(SiteLoading, AFailedLoadLeavesNoReadAheadRunning) {
    support::TempFolder folder;
    const std::filesystem::path sites = folder.path() / "Sites";
    std::filesystem::create_directories(sites);
    std::string index;
    constexpr int kSites = 600;
    for (int i = 0; i < kSites; ++i) {
        const std::string name = "read-ahead-site-" + std::to_string(i) + ".example.com";
        index += "<SITE>\r\n<SITENAME>" + name +
                 "</SITENAME>\r\n<LinkRequired>YES</LinkRequired>\r\n</SITE>\r\n";
        platform::zip::WriteArchive(sites / (name + ".dat"),
                                    {{name + ".sub", "step of " + name},
                                     {name + ".cat", std::string(2000, 'c')}});
    }
    support::WriteFile(sites / "sites.dat", index);

    app::MainState state(folder.path());
    app::StartupInputs in;
    in.AppFolder = folder.path();
    in.ListAddresses = [] { return std::vector<std::string>{}; };
    app::StartMainState(state, in);
    app::SiteDatabaseLoading loading(*state.Sites);
    View view;
    view.failAt = "Loading site: ";
    const std::size_t threads = ThreadsOfThisProcess();
    EXPECT_THROW(app::RunLoadingSequence(state, loading, view), std::runtime_error);
    EXPECT_EQ(ThreadsOfThisProcess(), threads) << "read-ahead workers still run";

    // The table is rebuilt at once, as the update's reload does.
    state.Sites->LoadSites();
    view.failAt.clear();
    EXPECT_TRUE(app::RunLoadingSequence(state, loading, view).empty());
    ASSERT_EQ(state.Sites->Count(), static_cast<std::size_t>(kSites));
    for (const int i : {0, 1, kSites / 2, kSites - 1}) {
        const std::string name = "read-ahead-site-" + std::to_string(i) + ".example.com";
        const sitedb::SitesR& site = state.Sites->Site(state.Sites->FindDBIndex(name));
        EXPECT_TRUE(site.Loaded) << name;
        EXPECT_EQ(site.Blocks().Scripts[0], "step of " + name);
    }
    app::EndMainState(state);
}

}  // namespace
