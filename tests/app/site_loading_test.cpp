#include "app/site_loading.h"

#include <gtest/gtest.h>

#include "app/main_state.h"
#include "site_fixture.h"
#include "support/temp_folder.h"

namespace {

class View : public app::ILoadingView {
  public:
    std::vector<std::string> labels;
    void Open() override {}
    void SetLabel1(const std::string& t) override { labels.push_back(t); }
    void SetLabel2(const std::string& t) override { labels.push_back(t); }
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

}  // namespace
