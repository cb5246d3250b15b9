#include "engine/clients/links_checker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/clients/http_clients.h"
#include "platform/run_control.h"
#include "product/editor/link_check.h"
#include "support/http_test_server.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using product::PlannedLink;
using support::ScriptedReply;

// Records what the window would show, in order.
struct RecordingValidatorView : product::IValidatorView {
    std::vector<std::string> rows;  // one result word per row, "" while unmarked
    std::vector<std::string> messages;
    std::vector<int> marked;
    bool closed = false;
    RecordingValidatorView() : rows(10) {}
    void MarkValidatorRow(int row) override { marked.push_back(row); }
    void MarkLinkPassed(int row) override { rows[row] = "Passed"; }
    void MarkLinkFailed(int row) override { rows[row] = "Failed"; }
    void MarkLinkSkipped(int row) override { rows[row] = "Skipped"; }
    void ShowValidatorMessage(const std::string& text) override { messages.push_back(text); }
    void CloseValidator() override { closed = true; }
};

struct LinkCheckFixture : ::testing::Test {
    support::HttpTestServer server;
    HttpRunState state;
    platform::RunControl control;
    NoHttpView httpView;
    HttpClients clients{state, control, httpView};
    RecordingValidatorView view;
    std::atomic<bool> linksPassed{false};

    void SetUp() override {
        state.SubmissionRunning.store(true);  // the run shows the check before its first site
        server.On("/ok", ScriptedReply::Text("page"));
        server.On("/gone", ScriptedReply::Text("no such page", 404, "Not Found"));
        server.On("/moved", ScriptedReply::Redirect("/NotFound.html", 301));
        server.On("/NotFound.html", ScriptedReply::Text("friendly page"));
        server.On("/to-ftp", ScriptedReply::Redirect("ftp://127.0.0.1/file.zip"));
        server.On("/a%20b.zip", ScriptedReply::Text("zip"));
        server.On("/caps", ScriptedReply::Text("caps"));
        server.On("/hang", [] {
            ScriptedReply r;
            r.neverAnswer = true;
            return r;
        }());
        // A chain of redirects, each to the next.
        for (int i = 0; i < 12; ++i)
            server.On("/hop" + std::to_string(i),
                      ScriptedReply::Redirect("/hop" + std::to_string(i + 1)));
        server.On("/hop12", ScriptedReply::Text("end"));
        server.On("/hop2-end", ScriptedReply::Redirect("/hop10"));
    }

    // Ten links from (url, skip) pairs; fewer fill the rest with empty, skipped links.
    std::vector<PlannedLink> Links(std::vector<std::string> urls) {
        product::ProductValues v;
        urls.resize(10);
        std::string* members[] = {&v.Company_WebSite_URL,       &v.Application_Info_URL,
                                  &v.Application_Order_URL,     &v.Application_Screenshot_URL,
                                  &v.Application_Icon_URL,      &v.Application_XML_File_URL,
                                  &v.Primary_Download_URL,      &v.Secondary_Download_URL,
                                  &v.Additional_Download_URL_1, &v.Additional_Download_URL_2};
        for (std::size_t i = 0; i < 10; ++i)
            *members[i] = urls[i];
        return product::PlanLinks(v);
    }

    void Run(const std::vector<PlannedLink>& links, std::chrono::milliseconds watchdog = 10s) {
        HttpLinksChecker checker(clients, state, {}, watchdog);
        product::TValidator validator(links, checker, view, control, linksPassed);
        validator.Execute();
    }

    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& r : server.Requests()) {
            EXPECT_EQ(r.method, "HEAD");
            paths.push_back(r.Path());
        }
        return paths;
    }
};

TEST_F(LinkCheckFixture, MarksEachRowAndReportsFailedLinksOnce) {
    const std::string base = server.Url("");
    Run(Links({
        base + "/ok",           // passes
        base + "/gone",         // 404
        base + "/regsoft/buy",  // order page on RegSoft: not requested
        base + "/moved",        // 301 to a page named "notfound"
        "https://127.0.0.1:" + std::to_string(server.Port()) + "/secure",  // skipped
        "HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/caps",     // tested
        base + "/a b.zip",  // the blank travels as %20
        "http://",          // counts as empty
        base + "/to-ftp",   // a redirect out of http
        base + "/hop0",     // more redirects than allowed
    }));
    EXPECT_EQ(view.rows,
              (std::vector<std::string>{"Passed", "Failed", "Skipped", "Failed", "Skipped",
                                        "Passed", "Passed", "Skipped", "Failed", "Failed"}));
    EXPECT_EQ(view.marked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(view.messages, (std::vector<std::string>{product::kLinksIncorrect}));
    EXPECT_TRUE(view.closed);
    EXPECT_FALSE(linksPassed.load());

    const std::vector<std::string> paths = Paths();
    for (const char* never : {"/regsoft/buy", "/secure", "/hop11", "/hop12"})
        EXPECT_EQ(std::count(paths.begin(), paths.end(), never), 0) << never;
    for (const char* asked : {"/ok", "/gone", "/moved", "/caps", "/a%20b.zip", "/to-ftp", "/hop10"})
        EXPECT_EQ(std::count(paths.begin(), paths.end(), asked), 1) << asked;
}

TEST_F(LinkCheckFixture, PassingLinksAfterASkippedSiteShowNothing) {
    // The run's last site was skipped: that is no time-out of this check.
    control.SetStatus(platform::SiteStatus::Skip);
    const std::string base = server.Url("");
    Run(Links({base + "/ok", base + "/ok", base + "/ok", "", base + "/hop2-end"}));
    EXPECT_EQ(view.rows[0], "Passed");
    EXPECT_EQ(view.rows[4], "Passed");
    EXPECT_EQ(std::count(view.rows.begin(), view.rows.end(), "Skipped"), 6);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(linksPassed.load());
    EXPECT_EQ(server.RequestCount(), 7u);  // the redirect chain is three hops
}

TEST_F(LinkCheckFixture, AllEmptyLinksAreSkippedWithoutRequests) {
    Run(Links({}));
    EXPECT_EQ(view.rows, std::vector<std::string>(10, "Skipped"));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(linksPassed.load());
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(LinkCheckFixture, TimeOutFailsTheRowAndEndsTheCheck) {
    const std::string base = server.Url("");
    const auto started = std::chrono::steady_clock::now();
    Run(Links({base + "/ok", base + "/hang", base + "/ok"}), 400ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(view.rows[0], "Passed");
    EXPECT_EQ(view.rows[1], "Failed");
    EXPECT_EQ(std::count(view.rows.begin(), view.rows.end(), ""), 8);
    EXPECT_EQ(view.marked, (std::vector<int>{0, 1}));
    EXPECT_EQ(view.messages, (std::vector<std::string>{product::kLinksTimedOut}));
    EXPECT_TRUE(view.closed);
    EXPECT_FALSE(linksPassed.load());
    EXPECT_EQ(server.RequestCount(), 2u);
}

}  // namespace
}  // namespace engine
