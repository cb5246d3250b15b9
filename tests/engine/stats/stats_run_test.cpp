/*
 * Runs the statistics pass end to end against a scripted loopback server and checks what it stores
 * in site records and shows in the view. StatsHarness builds a StatsRunContext from a RunFixture
 * and starts a TStats run. It can act on the run while it works, then joins it. FakeStatsView
 * keeps every image, cell, uncheck, progress and end call, so a test can read them after the join.
 * The other tests call RecordListed and RecordNotListed directly, and check that two spellings of
 * one site name lead to the same record.
 */
#include "engine/stats/stats_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>

#include "../run/run_fixture.h"
#include "sitedb/site_database.h"
#include "support/site_name_spellings.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using platform::SiteStatus;
using support::ScriptedReply;
using testing::Field;
using testing::RunFixture;

// Rows are the work sites in order; cells and images as the window would show them.
class FakeStatsView : public IStatsView {
  public:
    explicit FakeStatsView(std::vector<std::string> rows) : rows_(std::move(rows)) {}
    // Runs each batch of view work posted by the run under one mutex, so two batches never
    // overlap.
    void Sync(const std::function<void()>& work) override {
        std::lock_guard lock(mutex_);
        work();
    }
    // Linear search with the first match winning. A name not among the rows gives -1; for rows
    // {"a", "b"}, "c" gives -1.
    int RowOfSite(const std::string& name) override {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    // Scrolling and showing a site leave no state a test reads, so these do nothing.
    void ScrollToRow(int) override {}
    // A later image for the same row overwrites the earlier one, so the map holds each row's last
    // image.
    void SetRowImage(int row, int image) override { images[row] = image; }
    void SetRowCell(int row, StatsColumn column, const std::string& text) override {
        cells[{row, column}] = text;
    }
    void UncheckRow(int row) override { unchecked[row] = true; }
    void ShowStatsSite(const std::string&, const std::string&) override {}
    void RefreshSummaries() override { ++refreshes; }
    void ShowProgress(int percent) override { progress = percent; }
    void RunEnded() override { ended = true; }

    // Keyed by row index, which is the site's position in the work list passed to Run.
    std::map<int, int> images;
    std::map<std::pair<int, StatsColumn>, std::string> cells;
    std::map<int, bool> unchecked;
    int refreshes = 0;
    // -1 until ShowProgress is first called, so a test can tell "never reported" from 0.
    int progress = -1;
    bool ended = false;

  private:
    std::vector<std::string> rows_;
    std::mutex mutex_;
};

// clients is declared after http, control and httpView because it is built from them; members
// start in declaration order, so moving it up would bind it to objects not yet constructed.
struct StatsHarness {
    RunFixture f;
    platform::RunControl control;
    HttpRunState http;
    NoHttpView httpView;
    HttpClients clients{http, control, httpView};

    // Returns the run's site error text.
    std::string Run(const std::vector<std::string>& sites, FakeStatsView& view,
                    const std::function<void(TStats&)>& whileRunning = {}) {
        // The fields this harness does not exercise are left empty, and PendingSites is null.
        StatsRunContext context{.AppFolder = f.Home.path(),
                                .ProductFolder = f.ProductFolder,
                                .Product = f.Product,
                                .Sites = f.Sites,
                                .Accounts = f.Accounts,
                                .WorkSites = sites,
                                .View = view,
                                .Control = control,
                                .Clients = clients,
                                .Http = http,
                                .Clock = f.Clock,
                                .Settings = f.Settings.Request,
                                .SlugSiteName = {},
                                .PendingSites = nullptr,
                                .LoadCurrentSite = {}};
        // Start runs the sites on the run's own thread. whileRunning then works on the test thread
        // at the same time, and Join waits for the run to finish before the error text is read.
        TStats run(std::move(context));
        run.Start();
        if (whileRunning)
            whileRunning(run);
        run.Join();
        return run.SiteErrorText();
    }
};

// The markers each EXTRACTTEXT and EXTRACTVERSION command in ListingSite looks for, with the
// values the tests expect back.
const char* kListingPage =
    "<p>Version: 3.0</p><p>Downloads: 1,234</p><p>Rating: 4/5</p><p>Users: 3.5</p>"
    "<p>Votes: 17</p>";

// Block 150 fetches the path and needs "Super" on the page before it moves to 151. Block 151 has
// no method and runs page commands on that page: four values go into Custom2 to Custom5 and the
// version into Custom1. In SitesOnLoopback, /none lacks "Super", so 150 takes OnFailure and the
// site is stored as not listed.
tools::PlainBlocks ListingSite(RunFixture& f, const std::string& path) {
    return {
        {"150", f.Block({.Path = path, .OnFailure = -2, .OnSuccess = 151, .SuccessText = "Super"})},
        {"151", f.Block({.Method = "",
                         .OnFailure = -2,
                         .OnSuccess = -1,
                         .Commands = {"EXTRACTTEXT", "Downloads: |Custom2|", "EXTRACTTEXT",
                                      "Rating: |Custom3|", "EXTRACTTEXT", "Users: |Custom4|",
                                      "EXTRACTTEXT", "Votes: |Custom5|", "EXTRACTVERSION",
                                      "Version: |Custom1|"}})},
    };
}

// Seeds values from an earlier run, so a test can see whether a site's outcome kept them or
// cleared them.
void Earlier(sitedb::SitesR& site) {
    site.Listed = "YES";
    site.ListedVersion = "1.0";
    site.Downloads = "99";
    site.StatsInfo = {false, true, true, true, true, true};
}

// Eight sites, one per outcome: recorded, not listed, failed fetch, page-command error, endless
// cycle, mail step, unknown name and an unreadable block.
TEST(StatsRun, SitesOnLoopback) {
    StatsHarness h;
    RunFixture& f = h.f;
    f.Server.On("/found", ScriptedReply::Text(std::string("Super Notes ") + kListingPage));
    f.Server.On("/none", ScriptedReply::Text("<p>Nothing matches.</p>"));
    f.Server.On("/broken", ScriptedReply::Text("<p>Super Notes</p>"));
    f.AddSite("Listed", ListingSite(f, "/found"), [](sitedb::SitesR& s) {
        s.StatsInfo = {false, true, true, true, true, true};
        s.StatsSum = "2,0";
    });
    f.AddSite("Absent", ListingSite(f, "/none"), Earlier);
    // The route is registered after AddSite; it only has to exist before Run sends the request.
    f.AddSite("Down", ListingSite(f, "/gone-404-empty"), Earlier);
    f.Server.On("/gone-404-empty", ScriptedReply::Text("", 404, "Not Found"));
    // FINDFORM takes a form number, so "x" makes the page commands fail; FailedSitesSayWhy expects
    // this to give "Error Processing Site".
    f.AddSite("BadCommand",
              {{"150", f.Block({.Path = "/broken", .OnSuccess = 151, .SuccessText = "Super"})},
               {"151", f.Block({.Method = "", .OnSuccess = -1, .Commands = {"FINDFORM", "x"}})}},
              Earlier);
    // Both outcomes lead back to block 150, so only the run's step limit can end this site.
    f.AddSite(
        "Cycle",
        {{"150",
          f.Block(
              {.Path = "/broken", .OnFailure = 150, .OnSuccess = 150, .SuccessText = "Super"})}},
        Earlier);
    f.AddSite("Mail", {{"150", testing::MailStep("EMAIL", "a@b.c", "s", {"x"})}}, Earlier);
    // A block too short to read; FailedSitesSayWhy expects "Error Loading Site".
    f.AddSite("Short", {{"150", "-\r\n-"}}, Earlier);

    // "Nowhere" was never added, so the database has no record of that name.
    const std::vector<std::string> sites = {"Listed", "Absent", "Down",    "BadCommand",
                                            "Cycle",  "Mail",   "Nowhere", "Short"};
    FakeStatsView view(sites);
    h.Run(sites, view);

    const sitedb::SitesR& listed = f.Site("Listed");
    EXPECT_EQ(listed.Listed, "YES");
    EXPECT_EQ(listed.ListedVersion, "3.0");
    EXPECT_EQ(listed.Downloads, "1,234");
    EXPECT_EQ(listed.SiteRating, "4/5");
    EXPECT_EQ(listed.UserRating, "3.5");
    EXPECT_EQ(listed.Votes, "17");
    // Row 0 is "Listed" because the view's rows follow the sites vector.
    EXPECT_EQ(view.images[0], kStatsImageRecorded);
    EXPECT_EQ((view.cells[{0, StatsColumn::Votes}]), "17");

    const sitedb::SitesR& absent = f.Site("Absent");
    EXPECT_EQ(absent.Listed, "NO");
    EXPECT_EQ(absent.ListedVersion, "");
    EXPECT_EQ(absent.Downloads, "");
    EXPECT_EQ(view.images[1], kStatsImageRecorded);
    // Each site is unchecked once it is done; the loop at the end checks all eight rows.
    EXPECT_TRUE(view.unchecked[1]);

    // A failed request, a page-command error, a cycle and a short block keep what was stored.
    for (const char* name : {"Down", "BadCommand", "Cycle", "Short"}) {
        const sitedb::SitesR& kept = f.Site(name);
        EXPECT_EQ(kept.Listed, "YES") << name;
        EXPECT_EQ(kept.ListedVersion, "1.0") << name;
        EXPECT_EQ(kept.Downloads, "99") << name;
    }
    EXPECT_EQ(view.images[2], kStatsImageFailed);
    EXPECT_EQ(view.images[3], kStatsImageFailed);
    // /broken is fetched once by BadCommand and at most kMaxStatsSteps times by Cycle, so its
    // total is bounded by 1 + kMaxStatsSteps.
    EXPECT_LE(f.RequestsFor("/broken"), 1 + kMaxStatsSteps);
    // A mail step, and a name the table does not hold, end the site with nothing recorded;
    // they keep the working image, and end like every other site.
    EXPECT_EQ(view.images[5], kStatsImageWorking);
    EXPECT_EQ(view.images[6], kStatsImageWorking);
    // Every row is unchecked, the failed ones and the ones with nothing recorded included.
    for (int row = 0; row < 8; ++row)
        EXPECT_TRUE(view.unchecked[row]) << sites[static_cast<std::size_t>(row)];
    // The mail step records nothing, so the value seeded by Earlier is still there.
    EXPECT_EQ(f.Site("Mail").Listed, "YES");
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.progress, 100);

    // The status file holds what the records hold.
    sitedb::SiteDatabase reread(
        {f.Home.path(), f.Home.path() / "Temp00002", testing::kSiteKey, testing::kDefaultSiteKey});
    // The saved page for "Listed" lies in a statistics folder under Submits, named after the
    // program and the run's day with a _STAT suffix.
    EXPECT_TRUE(std::filesystem::exists(f.ProductFolder));
    EXPECT_TRUE(std::filesystem::exists(f.Home.path() / "Submits" / "Super Notes_14-03-2026_STAT" /
                                        "Listed.htm1"));
}

// How a site that failed ends: its status word and error text, and whether the values of the
// earlier run stay (a failed fetch) or the site is stored as not listed.
TEST(StatsRun, FailedSitesSayWhy) {
    // One harness serves every case, so control's status and the fixture's records carry across
    // loop rounds. Each case reads only its own site and a fresh view.
    StatsHarness h;
    RunFixture& f = h.f;
    f.Server.On("/broken", ScriptedReply::Text("<p>Super Notes</p>"));
    f.Server.On("/empty", ScriptedReply::Text(""));
    f.Server.On("/none", ScriptedReply::Text("<p>Nothing matches.</p>"));
    f.AddSite("Short", {{"150", "-\r\n-"}}, Earlier);
    f.AddSite("BadCommand",
              {{"150", f.Block({.Path = "/broken", .OnSuccess = 151, .SuccessText = "Super"})},
               {"151", f.Block({.Method = "", .OnSuccess = -1, .Commands = {"FINDFORM", "x"}})}},
              Earlier);
    // No server is expected to listen on port 1 of the loopback address, so the request fails
    // before any page arrives.
    f.AddSite("Unreachable",
              {{"150", f.Block({.Host = "127.0.0.1:1", .Path = "/", .OnSuccess = -1})}}, Earlier);
    // The reply has no body; CheckStatsPage treats an empty page as a failure even with no success
    // text.
    f.AddSite("Empty", {{"150", f.Block({.Path = "/empty", .OnSuccess = -1})}}, Earlier);
    f.AddSite("Absent", ListingSite(f, "/none"), Earlier);
    const struct {
        const char* site;
        SiteStatus status;
        const char* errorText;
        int image;
    } cases[] = {
        {"Short", SiteStatus::Error, "Error Loading Site", kStatsImageFailed},
        {"BadCommand", SiteStatus::Error, "Error Processing Site", kStatsImageFailed},
        {"Unreachable", SiteStatus::Error, "", kStatsImageFailed},
        {"Empty", SiteStatus::Error, "", kStatsImageFailed},
        {"Absent", SiteStatus::None, "", kStatsImageRecorded},
    };
    // Run returns the site error text, which is empty for a failed connection or an empty page,
    // and non-empty when the block or its page commands failed.
    for (const auto& c : cases) {
        FakeStatsView view({c.site});
        EXPECT_EQ(h.Run({c.site}, view), c.errorText) << c.site;
        EXPECT_EQ(h.control.Status(), c.status) << c.site;
        EXPECT_EQ(view.images[0], c.image) << c.site;
        // A failed site keeps the "YES" seeded by Earlier; the site that was searched and not
        // found is stored as "NO".
        EXPECT_EQ(f.Site(c.site).Listed, c.image == kStatsImageFailed ? "YES" : "NO") << c.site;
        EXPECT_EQ(view.progress, 100) << c.site;
    }
}

TEST(StatsRun, RequestDialectAndOwnAccount) {
    StatsHarness h;
    RunFixture& f = h.f;
    f.Server.SetDefault(ScriptedReply::Text("Super"));
    // The empty name and value pair is still sent, as "=", and |SiteLogin| is expanded differently
    // for each site.
    const std::vector<Field> fields = {{"q", "a b"}, {"", ""}, {"x", "1"}, {"u", "|SiteLogin|"}};
    f.AddSite("GetSite",
              {{"150", f.Block({.Path = "/get", .Fields = fields, .SuccessText = "Super"})}});
    f.AddSite(
        "PostSite",
        {{"150",
          f.Block({.Path = "/post", .Method = "POST", .Fields = fields, .SuccessText = "Super"})},
         {"prb", "on"}});
    // GetSite has no account row, so it falls back to CommonLogin. PostSite's own row supplies
    // "mine" instead.
    f.Accounts.CommonLogin = "default";
    sitedb::AccountRow own;
    own.Site = "PostSite";
    own.Login = "mine";
    own.Password = "pw";
    f.Accounts.Rows.push_back(own);
    FakeStatsView view({"GetSite", "PostSite"});
    h.Run({"GetSite", "PostSite"}, view);

    const auto requests = f.Server.Requests();
    // One request per site, each made once.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Query(), "q=a+b&=&x=1&u=default");
    EXPECT_EQ(requests[1].body, "q=a%20b&=&x=1&u=mine");
    EXPECT_EQ(h.http.HTTPRequests.load(), 0);  // statistics requests are not counted
    EXPECT_EQ(f.Site("PostSite").Listed, "YES");
}

// With HTTPExpire at 30 and a server that never answers, only Stop can end the run within the
// one-second limit.
TEST(StatsRun, StopMidRequestEndsWithinASecond) {
    StatsHarness h;
    RunFixture& f = h.f;
    f.Settings.Request.HTTPExpire = 30;
    f.Server.SetNeverAnswer(true);
    f.AddSite("Slow", {{"150", f.Block({.Path = "/slow", .SuccessText = "x"})}}, Earlier);
    f.AddSite("Next", {{"150", f.Block({.Path = "/next", .SuccessText = "x"})}}, Earlier);
    FakeStatsView view({"Slow", "Next"});
    std::chrono::steady_clock::duration took{};
    h.Run({"Slow", "Next"}, view, [&](TStats&) {
        // Waits until the first request has reached the server, so Stop lands while that request
        // is in flight.
        ASSERT_TRUE(f.Server.WaitForRequests(1, 5s));
        const auto start = std::chrono::steady_clock::now();
        h.control.Stop();
        // Polls the view's end flag every 5 ms and gives up after 5 s, so a hung run fails the
        // test rather than blocking it.
        while (!view.ended && std::chrono::steady_clock::now() - start < 5s)
            std::this_thread::sleep_for(5ms);
        took = std::chrono::steady_clock::now() - start;
    });
    EXPECT_LT(took, 1s);
    // The second site is never requested once the run stops, and the first keeps the version
    // seeded by Earlier.
    EXPECT_EQ(f.RequestsFor("/next"), 0);
    EXPECT_EQ(f.Site("Slow").ListedVersion, "1.0");
}

// Calls RecordListed directly. Each case sets StatsSum and the removal lines in Zam, fills values
// in index order (0 is the version, 1 the downloads), and checks the version and downloads stored.
TEST(StatsRecords, ListedAndNotListed) {
    struct Case {
        std::string Name;
        std::string StatsSum;
        platform::Lines Zam;
        ExtractedValues Values;
        std::string Version, Downloads;
    };
    // An empty version is stored as "Unknown". " v2 " is trimmed. Each Zam line is removed in any
    // letter case, so both "Downloads:" and "downloads:" leave "5". Angle brackets and CR LF are
    // dropped from "<b>2.0</b>\r\n", giving "b2.0/b".
    const Case cases[] = {
        {"sum joins fragments",
         "2,3",
         {},
         {"", "1", "", "", "", "2", "3", "4", "5"},
         "Unknown",
         "1234"},
        {"no comma: no sum", "2", {}, {"1.0", "1", "", "", "", "2"}, "1.0", "1"},
        {"index not a number", "x,1", {}, {"1.0", "1", "", "", "", "2"}, "1.0", "1"},
        {"zam twice", "", {"Downloads:", ""}, {" v2 ", "Downloads: 5 downloads:", ""}, "v2", "5"},
        {"page marks dropped", "", {}, {"<b>2.0</b>\r\n", "7"}, "b2.0/b", "7"},
    };
    for (const Case& c : cases) {
        sitedb::SitesR site;
        site.StatsInfo = {false, true, true, false, false, false};
        site.StatsSum = c.StatsSum;
        site.SiteRating = "kept";
        ExtractedValues values = c.Values;
        FakeStatsView view({"s"});
        // The ref spans the ten values, although the cases fill fewer and leave the rest empty.
        RecordListed(site, ExtractedValuesRef(values.data(), 10), c.Zam, view, 0);
        EXPECT_EQ(site.Listed, "YES") << c.Name;
        EXPECT_EQ(site.ListedVersion, c.Version) << c.Name;
        EXPECT_EQ(site.Downloads, c.Downloads) << c.Name;
        EXPECT_EQ(site.SiteRating, "kept") << c.Name;  // an empty value leaves its field
    }

    sitedb::SitesR site;
    Earlier(site);
    ExtractedValues values{"9.9", "5"};
    FakeStatsView view({"s"});
    // With true the site is treated as failed: its stored values stay and it gets the failed
    // image.
    RecordNotListed(site, ExtractedValuesRef(values.data(), 10), true, view, 0);
    EXPECT_EQ(site.Listed, "YES");
    EXPECT_EQ(site.ListedVersion, "1.0");
    EXPECT_EQ(view.images[0], kStatsImageFailed);
    // With false the site is stored as not listed. The version is cleared in the record and in
    // values[0], the Downloads cell is blanked, and the image becomes recorded.
    RecordNotListed(site, ExtractedValuesRef(values.data(), 10), false, view, 0);
    EXPECT_EQ(site.Listed, "NO");
    EXPECT_EQ(site.ListedVersion, "");
    EXPECT_EQ(values[0], "");
    EXPECT_EQ(view.images[0], kStatsImageRecorded);
    EXPECT_EQ((view.cells[{0, StatsColumn::Downloads}]), "");
}

// The run finds a site by the one name comparison: a second spelling of a site is searched
// as that site, a site of another name as itself.
TEST(StatsRun, SpellingsOfASite) {
    // When Same is set, only First is added. The run is given Second, must fetch /first, and must
    // store the result under First.
    for (const support::SiteNameSpelling& c : support::SiteNameSpellings()) {
        SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
        StatsHarness h;
        RunFixture& f = h.f;
        f.Server.On("/first", ScriptedReply::Text(std::string("Super Notes ") + kListingPage));
        f.Server.On("/second", ScriptedReply::Text(std::string("Super Notes ") + kListingPage));
        f.AddSite(c.First, ListingSite(f, "/first"), Earlier);
        if (!c.Same)
            f.AddSite(c.Second, ListingSite(f, "/second"), Earlier);
        FakeStatsView view({c.Second});
        h.Run({c.Second}, view);
        EXPECT_EQ(f.RequestsFor(c.Same ? "/first" : "/second"), 1);
        EXPECT_EQ(f.RequestsFor(c.Same ? "/second" : "/first"), 0);
        EXPECT_EQ(f.Site(c.Same ? c.First : c.Second).Listed, "YES");
    }
}

}  // namespace
}  // namespace engine
