#include "app/loading_sequence.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records every label and call in order.
class Recorder : public app::ILoadingView, public app::ILoadingServices {
  public:
    std::vector<std::string> log;
    std::vector<app::SiteLoadInfo> sites;
    std::vector<std::string> columns;

    void Open() override { log.push_back("open"); }
    void SetLabel1(const std::string& t) override { log.push_back("1:" + t); }
    void SetLabel2(const std::string& t) override { log.push_back("2:" + t); }
    void Close() override { log.push_back("close"); }
    void ShowFirstPage() override { log.push_back("first page"); }

    std::vector<std::string> LoadColumnLayout() override {
        log.push_back("columns");
        return columns;
    }
    void LoadFilter() override { log.push_back("filter"); }
    void LoadSites() override { log.push_back("sites"); }
    std::vector<app::SiteLoadInfo> Sites() const override { return sites; }
    void LoadSiteNow(int i, const std::string& name) override {
        log.push_back("load " + std::to_string(i) + " " + name);
    }
    void ClearTemp() override { log.push_back("clear temp"); }
    void LoadPasswords() override { log.push_back("passwords"); }
    void LoadFastCats() override { log.push_back("fast cats"); }
    void CheckSitesComplexity() override { log.push_back("check"); }
};

TEST(LoadingSequence, FirstShowLoadsEverythingInOrder) {
    app::MainState state("/p");
    Recorder r;
    r.columns = {"Status", "Site Name", "Site Name"};
    r.sites = {{"Alpha", "NO", false},
               {"Beta", "YES", false},
               {"Gamma", "yes", false},
               {"Delta", "", true}};
    app::RunLoadingSequence(state, r, r);
    const std::vector<std::string> expected = {
        "first page",
        "open",
        "1:Loading custom sites columns...",
        "columns",
        "1:Loading custom site filters...",
        "filter",
        "1:Loading site database...",
        "sites",
        "1:Loading sites...",
        "1:Loading site: Beta",
        "2:1 of 4 sites loaded.",
        "load 1 Beta",
        "1:Loading site: Delta",
        "2:3 of 4 sites loaded.",
        "load 3 Delta",
        "2:All sites loaded.",
        "clear temp",
        "1:Loading passwords base...",
        "passwords",
        "1:Loading fast categories...",
        "fast cats",
        "1:Checking integrity of the sites index...",
        "1:Checking integrity of the site database...",
        "check",
        "close",
        "first page",
    };
    EXPECT_EQ(r.log, expected);
    EXPECT_EQ(state.SortColumn, 1);
    EXPECT_TRUE(state.FirstShowDone);
}

TEST(LoadingSequence, LaterShowsReloadOnlyTheSiteDatabase) {
    app::MainState state("/p");
    state.FirstShowDone = true;
    state.SortColumn = 4;
    Recorder r;
    app::RunLoadingSequence(state, r, r);
    EXPECT_EQ(r.log.front(), "open");
    for (const std::string& entry : r.log) {
        EXPECT_NE(entry, "columns");
        EXPECT_NE(entry, "filter");
    }
    EXPECT_EQ(state.SortColumn, 4);
    EXPECT_EQ(r.log.back(), "first page");
}

}  // namespace
