/*
 * Tests RunLoadingSequence with one Recorder serving as both view and services, so labels and
 * service calls can be checked in one ordered log. The cases cover the first show, which also
 * loads the column layout and filters; later shows; per-site failures collected as SiteLoadError
 * values while loading continues; a failing index load that still releases the held site lists;
 * and the wording and cuts of the error summary.
 */
#include "app/loading_sequence.h"

#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/io_error.h"

namespace {

// Records every label and call in order.
class Recorder : public app::ILoadingView, public app::ILoadingServices {
  public:
    std::vector<std::string> log;
    std::vector<app::SiteLoadInfo> sites;
    std::vector<std::string> columns;
    std::vector<std::string> skipped;
    std::vector<std::string> clashes;
    // Each hook runs inside LoadSiteNow, so a site's load can throw any exception type.
    std::map<std::string, std::function<void()>> failures;  // by site name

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
    bool indexFails = false;
    void LoadSites() override {
        log.push_back("sites");
        // This lets a test make the index load fail partway through the sequence.
        if (indexFails)
            throw platform::IoError("/p/Sites/sites.dat", "read failed");
    }
    std::vector<std::string> SkippedSites() const override { return skipped; }
    std::vector<std::string> CaseClashSites() const override { return clashes; }
    std::vector<app::SiteLoadInfo> Sites() const override { return sites; }
    // `i` is the site's position in Sites(), which the progress label reuses.
    void LoadSiteNow(int i, const std::string& name) override {
        log.push_back("load " + std::to_string(i) + " " + name);
        if (const auto it = failures.find(name); it != failures.end())
            it->second();
    }
    void ClearTemp() override { log.push_back("clear temp"); }
    void LoadPasswords() override { log.push_back("passwords"); }
    void LoadFastCats() override { log.push_back("fast cats"); }
    void CheckSitesComplexity() override { log.push_back("check"); }
    void HoldSiteLists(bool hold) override { log.push_back(hold ? "hold" : "release"); }
};

TEST(LoadingSequence, FirstShowLoadsEverythingInOrder) {
    app::MainState state("/p");
    Recorder r;
    // "Site Name" appears at positions 1 and 2, and SortColumn ends up 1, the first match.
    r.columns = {"Status", "Site Name", "Site Name"};
    // The expected log loads only Beta, with "YES", and Delta, with the true flag; Gamma's
    // lower-case "yes" is not loaded. The progress label shows each loaded site's position ("1 of
    // 4", "3 of 4"), not a running count.
    r.sites = {{"Alpha", "NO", false},
               {"Beta", "YES", false},
               {"Gamma", "yes", false},
               {"Delta", "", true}};
    EXPECT_TRUE(app::RunLoadingSequence(state, r, r).empty());
    const std::vector<std::string> expected = {
        "hold",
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
        "release",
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
    // On later shows "open" directly follows "hold", with no first-page call before it.
    EXPECT_EQ(r.log.at(1), "open");
    for (const std::string& entry : r.log) {
        EXPECT_NE(entry, "columns");
        EXPECT_NE(entry, "filter");
    }
    // The column layout is not reloaded, so the sort column keeps its earlier value.
    EXPECT_EQ(state.SortColumn, 4);
    EXPECT_EQ(r.log.back(), "release");
}

// Every error of one site is that site's: the next site loads and the sequence ends as usual.
TEST(LoadingSequence, OneSiteFailingNeverEndsTheSequence) {
    app::MainState state("/p");
    Recorder r;
    r.sites = {{"Io", "YES", false}, {"Memory", "YES", false}, {"Fine", "YES", false}};
    r.skipped = {"../up"};
    // Skipped and clashing names come first in the errors, ahead of the per-site failures, yet the
    // clashing "Fine" is still loaded.
    r.clashes = {"FINE"};
    r.failures["Io"] = [] { throw platform::IoError("/p/Sites/Io.dat", "read failed"); };
    // An allocation failure is also caught as that site's error; its reason text is not checked.
    r.failures["Memory"] = [] { throw std::bad_alloc(); };
    const std::vector<app::SiteLoadError> errors = app::RunLoadingSequence(state, r, r);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], (app::SiteLoadError{"../up", "its name cannot be used as a file name"}));
    EXPECT_EQ(errors[1], (app::SiteLoadError{"FINE", "another site has the same name"}));
    EXPECT_EQ(errors[2], (app::SiteLoadError{"Io", "/p/Sites/Io.dat: read failed"}));
    EXPECT_EQ(errors[3].SiteName, "Memory");
    EXPECT_NE(std::find(r.log.begin(), r.log.end(), "load 2 Fine"), r.log.end());
    EXPECT_EQ(r.log.back(), "release");
    EXPECT_TRUE(state.FirstShowDone);
}

// The lists held for the pass are rebuilt even when the pass ends early.
TEST(LoadingSequence, AFailedPassReleasesTheSiteLists) {
    app::MainState state("/p");
    Recorder r;
    r.indexFails = true;
    // The exception leaves RunLoadingSequence, but "release" is still logged after it.
    EXPECT_THROW(app::RunLoadingSequence(state, r, r), platform::IoError);
    EXPECT_EQ(r.log.front(), "hold");
    EXPECT_EQ(r.log.back(), "release");
}

TEST(LoadingSequence, ErrorSummaryNamesTheFirstSitesCut) {
    using E = app::SiteLoadError;
    struct Case {
        std::vector<E> errors;
        std::string text;
    };
    // A 70-character name is cut to 60 characters plus "...". At most three errors are named
    // before "and N more", and one error uses the singular "site".
    const std::string longName(70, 'n');
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"A", "why"}}, "1 site could not be loaded: A (why)."},
        {{{"A", "a"}, {longName, "b"}},
         "2 sites could not be loaded: A (a); " + std::string(60, 'n') + "... (b)."},
        {{{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}},
         "5 sites could not be loaded: A (a); B (b); C (c); and 2 more."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::SiteLoadErrorSummary(c.errors), c.text);
}

}  // namespace
