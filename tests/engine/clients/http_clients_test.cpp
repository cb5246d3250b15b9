#include "engine/clients/http_clients.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/files/tag_line_file.h"
#include "support/http_test_server.h"
#include "support/temp_folder.h"

using engine::HttpCall;
using engine::HttpClients;
using engine::HttpRunState;
using platform::SiteStatus;
using platform::net::HttpMethod;
using support::HttpTestServer;
using support::ScriptedReply;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct RecordingView : engine::IHttpView {
    std::mutex m;
    std::vector<std::string> actions;
    int timeouts = 0;
    std::vector<std::string> reportLabels;
    std::vector<int> percents;
    void ShowHttpAction(int job, const std::string& text) override {
        std::lock_guard l(m);
        actions.push_back(std::to_string(job) + ":" + text);
    }
    void ShowHttpTimeout() override {
        std::lock_guard l(m);
        ++timeouts;
    }
    void ShowErrorReportProgress(int percent, const std::string& label) override {
        std::lock_guard l(m);
        percents.push_back(percent);
        reportLabels.push_back(label);
    }
};

struct ClientsFixture : ::testing::Test {
    HttpTestServer server;
    HttpRunState state;
    platform::RunControl run;
    RecordingView view;
    HttpClients clients{state, run, view};
    support::TempFolder temp;
    fs::path dir = temp.path();
};

}  // namespace

TEST(MergeCookie, MergesByNameInArrivalOrder) {
    struct Case {
        const char* before;
        const char* setCookie;
        const char* after;
    } cases[] = {
        {"", "a=1; path=/", "a=1"},
        {"a=1", "b=2; path=/x", "a=1; b=2"},
        {"a=1; b=2", "a=1", "a=1; b=2"},
        {"sid=12", "id=1", "sid=12; id=1"},  // containment would drop it
        {"session=; x=1", "session=abc", "session=abc; x=1"},
        {"a=1; b=2", "a=9; expires=Thu, 01 Jan 2099 00:00:00 GMT", "a=9; b=2"},
        {"a=1", "; path=/", "a=1"},
        {"a=1", "", "a=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::MergeCookie(c.before, c.setCookie), c.after)
            << c.before << " + " << c.setCookie;
}

TEST_F(ClientsFixture, RequestsCarryTheFreshSettingsRefererAndMergedCookiesAcrossRedirects) {
    server.On("/start", ScriptedReply::Redirect("/next?a=b%2Fc")
                            .SetCookie("session=; path=/")
                            .SetCookie("sid=12; path=/"));
    server.On("/next", ScriptedReply::Redirect("http://" + server.HostPort() + "/end")
                           .SetCookie("id=1")
                           .SetCookie("session=new"));
    server.On("/end", ScriptedReply::Text("done"));
    clients.HTTP.SetCookie("old=1");
    clients.RecreateHTTP();
    EXPECT_EQ(clients.HTTP.Cookie(), "old=1") << "a fresh HTTP keeps its cookie text";

    HttpCall call;
    call.url = server.Url("/start");
    call.referer = "http://site.test/form.htm";
    auto r = clients.HTTP.Request(call);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "done");
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].target, "/next?a=b%2Fc") << "the location is not encoded again";
    EXPECT_EQ(got[0].Header("Cookie"), "old=1");
    EXPECT_EQ(got[1].Header("Cookie"), "old=1; session=; sid=12");
    EXPECT_EQ(got[2].Header("Cookie"), "old=1; session=new; sid=12; id=1");
    EXPECT_EQ(clients.HTTP.Cookie(), "old=1; session=new; sid=12; id=1");
    for (const auto& req : got) {
        EXPECT_EQ(req.Header("User-Agent"),
                  "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)");
        EXPECT_EQ(req.Header("Accept"),
                  "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                  "application/x-shockwave-flash, application/x-gsarcade-launch, */*");
        EXPECT_EQ(req.Header("Accept-Language"), "en");
        EXPECT_EQ(req.Header("Pragma"), "no-cache");
    }
    EXPECT_EQ(got[0].Header("Referer"), "http://site.test/form.htm");
}

TEST_F(ClientsFixture, LinkClientStartsWithItsOwnSettingsAndAppendsCookies) {
    server.On("/l", ScriptedReply::Text("ok").SetCookie("a=1; path=/").SetCookie("a=1"));
    HttpCall call;
    call.url = server.Url("/l");
    ASSERT_TRUE(clients.HTTPLinks.Request(call).ok);
    auto first = server.Requests().at(0);
    EXPECT_EQ(first.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    EXPECT_FALSE(first.HasHeader("Pragma"));
    EXPECT_EQ(clients.HTTPLinks.Cookie(), "a=1; a=1");

    clients.RecreateHTTPLinks();
    EXPECT_EQ(clients.HTTPLinks.Cookie(), "");
    ASSERT_TRUE(clients.HTTPLinks.Request(call).ok);
    EXPECT_EQ(server.Requests().at(1).Header("User-Agent"),
              "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)");
}

TEST_F(ClientsFixture, LinkRedirectToANotFoundPageMarksTheLinkDead) {
    for (const char* target : {"/ok.htm", "/Errors/NotFound.htm", "/x404", "/Missing"}) {
        SCOPED_TRACE(target);
        server.On("/link", ScriptedReply::Redirect(target));
        state.LinkAlive = true;
        HttpCall call;
        call.url = server.Url("/link");
        clients.HTTPLinks.Request(call);
        EXPECT_EQ(state.LinkAlive.load(), std::string(target) == "/ok.htm");
    }
}

TEST_F(ClientsFixture, WatchdogEndsANeverAnsweredRequestAndSkipsTheSite) {
    server.SetNeverAnswer(true);
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "during a run" : "outside a run");
        run.BeginRun();
        state.SubmissionRunning = running;
        HttpCall call;
        call.url = server.Url("/");
        call.watchdog = 300ms;
        auto start = std::chrono::steady_clock::now();
        auto r = clients.HTTP.Request(call);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // ends instead of hanging
        EXPECT_TRUE(r.timedOut);
        EXPECT_EQ(run.RequestTimedOut(), running);
        EXPECT_EQ(run.Status(), running ? SiteStatus::Skip : SiteStatus::None);
    }
    EXPECT_EQ(view.timeouts, 1);
}

TEST_F(ClientsFixture, PauseLongerThanTheWatchdogThenResumeDoesNotTimeOut) {
    ScriptedReply late = ScriptedReply::Text("late");
    late.delay = 800ms;
    server.SetDefault(late);
    state.SubmissionRunning = true;
    run.Pause();
    std::thread resumer([&] {
        std::this_thread::sleep_for(600ms);
        run.Resume();
    });
    HttpCall call;
    call.url = server.Url("/");
    call.watchdog = 400ms;
    auto r = clients.HTTP.Request(call);
    resumer.join();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(run.RequestTimedOut());
    EXPECT_EQ(run.Status(), SiteStatus::None);
}

TEST_F(ClientsFixture, SkipFromAnotherThreadAbortsTheRequest) {
    server.SetNeverAnswer(true);
    std::thread skipper([&] {
        server.WaitForRequests(1, 5s);
        run.Skip();
    });
    HttpCall call;
    call.url = server.Url("/");
    auto r = clients.HTTP.Request(call);
    skipper.join();
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(run.Status(), SiteStatus::Skip);
    EXPECT_FALSE(run.RequestTimedOut());
}

TEST_F(ClientsFixture, ReplyToFileWritesThePageFileAndCountsBytes) {
    std::string page("line1\r\nline2\x1a\x00tail", 15);
    server.On("/page", ScriptedReply::Text(page));
    server.On("/empty", ScriptedReply::Text(""));
    server.On("/form", ScriptedReply::Text("answer"));
    state.JobKind = 1;
    state.ReplyToFile = true;
    state.ReplyPageFile = (dir / "site.htm0").string();
    HttpCall call;
    call.url = server.Url("/page");
    auto r = clients.HTTP.Request(call);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(platform::LoadFileToString(state.ReplyPageFile), page);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(state.RequestBytesReceived.load(), 15);
    EXPECT_EQ(view.actions.back(), "1:HTTP operation - 15 bytes received");

    state.ReplyPageFile = (dir / "site.htm1").string();
    call.url = server.Url("/empty");
    ASSERT_TRUE(clients.HTTP.Request(call).ok);
    ASSERT_TRUE(fs::exists(state.ReplyPageFile)) << "a 0-byte GET reply still gives a page";
    EXPECT_EQ(fs::file_size(state.ReplyPageFile), 0u);

    state.JobKind = 25;
    state.StatsPageFile = (dir / "stats.htm").string();
    call.url = server.Url("/page");
    ASSERT_TRUE(clients.HTTP.Request(call).ok);
    EXPECT_EQ(platform::LoadFileToString(state.StatsPageFile), page);

    state.JobKind = 3;
    state.ReplyToFile = false;
    state.RequestBytesSent = 0;
    state.RequestBytesReceived = 0;
    call.method = HttpMethod::Post;
    call.url = server.Url("/form");
    call.body = "a=1&b=2";
    r = clients.HTTP.Request(call);
    EXPECT_EQ(r.body, "answer");
    EXPECT_EQ(state.RequestBytesSent.load(), 7);
    // The totals count each request and reply whole: lines, headers and bodies.
    std::int64_t wire = 0;
    for (const auto& sent : server.Requests()) {
        wire += static_cast<std::int64_t>(sent.method.size() + sent.target.size() +
                                          sent.version.size() + 6 + sent.body.size());
        for (const auto& [name, value] : sent.headers)
            wire += static_cast<std::int64_t>(name.size() + value.size() + 4);
    }
    EXPECT_EQ(state.HTTPBytesSent.load(), wire);
    EXPECT_GE(state.HTTPBytesReceived.load(), 15 + 15 + 6 + 4 * 17);
    EXPECT_EQ(view.actions.back(), "3:HTTP operation - 6 bytes received");
    EXPECT_EQ(server.Requests().back().Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(ClientsFixture, ErrorReportProgressAndMailFailedSilence) {
    server.On("/mail", ScriptedReply::Text("sent"));
    state.JobKind = 4;
    state.ErrorReportSize = 40;
    HttpCall call;
    call.method = HttpMethod::Post;
    call.url = server.Url("/mail");
    call.body = std::string(10, 'z');
    ASSERT_TRUE(clients.HTTP.Request(call).ok);
    ASSERT_FALSE(view.percents.empty());
    EXPECT_EQ(view.percents.back(), 25);
    EXPECT_EQ(view.reportLabels.back(), "10 of 40 bytes sent.");

    state.ErrorReportSize = 0;  // must not divide by zero
    ASSERT_TRUE(clients.HTTP.Request(call).ok);
    EXPECT_EQ(view.percents.back(), 0);

    state.MailFailed = true;
    std::int64_t before = state.HTTPBytesSent.load();
    ASSERT_TRUE(clients.HTTP.Request(call).ok);
    EXPECT_EQ(state.HTTPBytesSent.load(), before);
}

TEST_F(ClientsFixture, KeptReplyIsCapped) {
    server.SetDefault(ScriptedReply::Text(std::string(3000, 'q')));
    HttpCall call;
    call.url = server.Url("/");
    call.maxKeptBytes = 1000;
    auto r = clients.HTTP.Request(call);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("1000"), std::string::npos);
}
