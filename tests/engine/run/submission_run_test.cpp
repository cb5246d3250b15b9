// A product submitted to sites end to end: the headless driver runs the real run on its own
// thread against a site database built by the tools' builder and a loopback server.
#include "engine/run/submission_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/wizard/wizard.h"
#include "platform/date_time.h"
#include "platform/files/tag_line_file.h"
#include "platform/numbers.h"
#include "platform/thread_priority.h"
#include "run_fixture.h"
#include "support/ftp_peer.h"
#include "support/https_server.h"

namespace engine::testing {
namespace {

using namespace std::chrono_literals;
using support::ScriptedReply;

std::string FormPage(const std::string& token) {
    return "<html><body><h1>Add your program</h1>\r\n"
           "<form action=\"token/submit.cgi\" method=\"post\">\r\n"
           "<input type=\"hidden\" name=\"token\" value=\"" +
           token +
           "\">\r\n"
           "<input type=\"text\" name=\"title\" value=\"\">\r\n"
           "</form></body></html>\r\n";
}

// A site whose search step finds the product listed in `version`; step `update` is where a
// listing of another version goes on.
tools::PlainBlocks ListedSite(RunFixture& f, const std::string& prefix, int update) {
    return {
        {"sss", "search\r\n0\r\nupdate\r\n" + std::to_string(update)},
        {"150", f.Block({.Path = prefix + "/search",
                         .OnFailure = -2,
                         .OnSuccess = 151,
                         .SuccessText = "Version"})},
        {"151", f.Block({.Method = "",
                         .OnFailure = -2,
                         .OnSuccess = -1,
                         .Commands = {"EXTRACTVERSION", "Version: |Custom1|"}})},
        {"sub", f.Block({.Path = prefix + "/submit", .SuccessText = "thank you"})},
    };
}

TEST(SubmissionRun, SitesEndToEnd) {
    RunFixture f;
    f.Settings.Request.HTTPExpire = 1;
    f.Server.On("/token/form.htm", ScriptedReply::Text(FormPage("T0k3n")));
    f.Server.On("/token/submit.cgi", ScriptedReply::Text("<p>Now the details</p>"));
    f.Server.On("/token/details.cgi", ScriptedReply::Text("<p>Thank  you for adding it.</p>"));
    f.Server.On("/refuse", ScriptedReply::Text("<p>We do not list freeware.</p>"));
    f.Server.On("/empty", ScriptedReply::Text(""));
    ScriptedReply slow = ScriptedReply::Text("thank you");
    slow.delay = 3s;
    f.Server.On("/slow", slow);
    f.Server.On("/same/search", ScriptedReply::Text("<b>Super Notes</b> Version: 2.10"));
    f.Server.On("/old/search", ScriptedReply::Text("<b>Super Notes</b> Version: 1.0"));
    f.Server.On("/old/submit", ScriptedReply::Text("Thank you"));

    const std::string referer = "http://" + f.Server.HostPort() + "/token/referer.htm";
    f.AddSite(
        "Token Site",
        {{"sub",
          f.Block({.Path = "/token/form.htm", .OnSuccess = 1, .SuccessText = "add your program"})},
         // No path and no method: the form found on the page says where and how.
         {"1", f.Block({.Host = f.Server.HostPort(),
                        .Path = "",
                        .Method = "",
                        .Fields = {{"ignored", "x"}},
                        .OnSuccess = 2,
                        .SuccessText = "details",
                        .Commands = {"FINDFORM", "1", "EXTRACT", "token |Custom1|"}})},
         {"2", f.Block({.Path = "/token/details.cgi",
                        .Method = "POSTSPECIAL",
                        .Fields = {{"title", "|ProgramName|"},
                                   {"token", "|Custom1|"},
                                   {"note", "|Custom3|"}},
                        .SuccessText = "thank you",
                        .Commands = {"FINDTEXT", "details"}})},
         {"ref", "2\r\n" + referer}});
    f.AddSite("Refusing Site", {{"sub", f.Block({.Path = "/refuse", .SuccessText = "thank you"})}});
    f.AddSite("Empty Site", {{"sub", f.Block({.Path = "/empty", .SuccessText = "thank you"})}});
    f.AddSite("Slow Site", {{"sub", f.Block({.Path = "/slow", .SuccessText = "thank you"})}});
    f.AddSite("Listed Same", ListedSite(f, "/same", 0));
    f.AddSite("Listed Old", ListedSite(f, "/old", 0));

    f.Run({"Token Site", "Refusing Site", "Empty Site", "Slow Site", "Listed Same", "Listed Old"});
    SubmissionState& state = f.Driver.State();
    const std::string today = f.SessionDateText();

    struct Row {
        const char* Site;
        const char* Word;
        const char* MustBeChecked;
        std::string Submitted;
        const char* SubmittedVersion;
        const char* Listed;
    };
    const Row rows[] = {
        {"Token Site", "Done", "", today, "2.1", ""},
        {"Refusing Site", "Failed", "YES", "0", "", ""},
        {"Empty Site", "Error", "YES", "0", "", ""},
        {"Slow Site", "Timeout", "YES", "0", "", ""},
        {"Listed Same", "Exists", "", today, "2.1", "YES"},
        {"Listed Old", "Done", "", today, "2.1", "YES"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(f.SiteWord(r.Site), r.Word) << r.Site;
        const sitedb::SitesR& site = f.Site(r.Site);
        EXPECT_EQ(site.MustBeChecked, r.MustBeChecked) << r.Site;
        EXPECT_EQ(site.Submitted, r.Submitted) << r.Site;
        EXPECT_EQ(site.SubmittedVersion, r.SubmittedVersion) << r.Site;
        EXPECT_EQ(site.Listed, r.Listed) << r.Site;
    }
    EXPECT_EQ(f.Site("Listed Same").ListedVersion, "2.10");
    EXPECT_TRUE(f.Site("Listed Same").Skipped);
    EXPECT_EQ(f.Site("Listed Old").ListedVersion, "1.0");

    // The line of each site with the word its site row ended with.
    EXPECT_EQ(f.ResultLines(),
              (platform::Lines{"Token Site - Done", "Refusing Site - Failed", "Slow Site - Timeout",
                               "Listed Same - Exists", "Listed Old - Done", "Empty Site - Error"}));

    // The token of the first page, the form's own action and method, the step's Referer;
    // the form found by step 1 does not follow the path of step 2.
    const auto requests = f.Server.Requests();
    std::vector<std::string> token;
    for (const auto& r : requests)
        if (r.Path().rfind("/token/", 0) == 0)
            token.push_back(r.method + " " + r.Path() + " " + r.body);
    EXPECT_EQ(token, (std::vector<std::string>{
                         "GET /token/form.htm ",
                         "POST /token/submit.cgi token=T0k3n&title=",
                         "POST /token/details.cgi title=Super+Notes&token=T0k3n&note=",
                     }));
    for (const auto& r : requests) {
        if (r.Path() == "/token/details.cgi") {
            EXPECT_EQ(r.Header("Referer"), referer);
        }
    }

    // Empty replies: three re-queues behind the sites that follow, then the error; a
    // time-out is not re-queued; a listed version is not submitted again.
    EXPECT_EQ(f.RequestsFor("/empty"), 4);
    EXPECT_EQ(f.RequestsFor("/slow"), 1);
    EXPECT_EQ(f.RequestsFor("/same/submit"), 0);
    EXPECT_EQ(f.RequestsFor("/old/submit"), 1);
    EXPECT_EQ(state.RetrySites, (std::vector<std::string>(3, "Empty Site")));
    EXPECT_EQ(state.WorkSites,
              (std::vector<std::string>{"Token Site", "Refusing Site", "Slow Site", "Listed Same",
                                        "Listed Old", "Empty Site"}));
    std::vector<std::string> order;
    for (const auto& r : requests)
        order.push_back(r.Path());
    const auto secondEmpty =
        std::find(std::find(order.begin(), order.end(), "/empty") + 1, order.end(), "/empty");
    EXPECT_GT(secondEmpty - order.begin(),
              std::find(order.begin(), order.end(), "/old/submit") - order.begin());
    const auto& errors = state.HttpErrors;
    const auto connecting = std::find(errors.begin(), errors.end(), kErrorConnectingToHost);
    ASSERT_NE(connecting, errors.end());
    EXPECT_EQ(*(connecting - 1), "Empty Site");

    // One record per site.
    EXPECT_EQ(state.StepSitesProcessed, 6);
    EXPECT_EQ(state.StepSitesLeft, 0);
    EXPECT_EQ(state.StepSitesSuccessful, 3);  // listed counts as successful ...
    EXPECT_EQ(state.ErrorCount, 4);           // ... and as failed
    EXPECT_EQ(state.SitesProcessed, 6);
    EXPECT_EQ(state.SuccessfulCount, 2);
    EXPECT_EQ(f.Driver.View().Count("GoToNextStep"), 1);
    EXPECT_FALSE(state.SubmissionRunning.load());
    const platform::Lines details = f.DetailLines();
    EXPECT_EQ(std::count_if(details.begin(), details.end(),
                            [](const std::string& l) { return l.rfind("Token Site", 0) == 0; }),
              3);
    EXPECT_EQ(std::count_if(details.begin(), details.end(),
                            [](const std::string& l) { return l.rfind("Empty Site", 0) == 0; }),
              4);
    EXPECT_EQ(details.back(), "Empty Site - Submitting new program - Error");

    // The status file holds what the run recorded.
    const std::string status = platform::LoadFileToString(f.ProductFolder / "sites.dat");
    EXPECT_NE(status.find("<Version_Submitted>2.1</Version_Submitted>"), std::string::npos);
    EXPECT_NE(status.find("<Must_Be_Checked>YES</Must_Be_Checked>"), std::string::npos);
    // The writer's own copy gives the file one pass over the table after the run gives.
    const std::filesystem::path onePass = f.Home.path() / "one pass";
    std::filesystem::create_directories(onePass);
    sitedb::SaveSiteStatusFile(f.Sites.Table(), onePass);
    EXPECT_EQ(status, platform::LoadFileToString(onePass / "sites.dat"));
}

// A site whose only request never gets an answer, then one that is fine.
struct StalledRun {
    StalledRun() {
        ScriptedReply stall = ScriptedReply::Text("");
        stall.neverAnswer = true;
        f.Server.On("/stall", stall);
        f.Server.On("/after", ScriptedReply::Text("thank you"));
        f.Settings.Request.HTTPExpire = 60;
        f.AddSite("Stalled", {{"sub", f.Block({.Path = "/stall", .SuccessText = "thank you"})}});
        f.AddSite("After", {{"sub", f.Block({.Path = "/after", .SuccessText = "thank you"})}});
        f.Driver.Start(f.Inputs({"Stalled", "After"}));
        EXPECT_TRUE(f.Server.WaitForRequests(1, 10s));
        std::this_thread::sleep_for(50ms);
    }
    RunFixture f;
};

// Each broken server ends its own site with its word within the run's HTTP timeout, and the
// run goes on to the next site.
TEST(SubmissionRun, NetworkFaultsEndTheirSiteAndTheRunGoesOn) {
    RunFixture f;
    f.Settings.Request.HTTPExpire = 1;
    ScriptedReply stalls = ScriptedReply::Text(std::string(5000, 'x'));
    stalls.stallAfter = 100;
    ScriptedReply silent = ScriptedReply::Text("thank you");
    silent.neverAnswer = true;
    ScriptedReply dripping = ScriptedReply::Text(std::string(400, 'x'));
    dripping.dripEvery = 20ms;  // never done within the timeout
    f.Server.On("/stall", stalls);
    f.Server.On("/silent", silent);
    f.Server.On("/drip", dripping);
    f.Server.On("/loop", ScriptedReply::Redirect("/loop"));
    f.Server.On("/ok", ScriptedReply::Text("thank you"));
    struct Site {
        const char* name;
        const char* path;
        const char* word;
    };
    const Site sites[] = {
        {"Stalling Site", "/stall", "Timeout"}, {"Silent Site", "/silent", "Timeout"},
        {"Dripping Site", "/drip", "Timeout"},  {"Looping Site", "/loop", "Error"},
        {"Good Site", "/ok", "Done"},
    };
    std::vector<std::string> names;
    for (const Site& site : sites) {
        f.AddSite(site.name, {{"sub", f.Block({.Path = site.path, .SuccessText = "thank you"})}});
        names.push_back(site.name);
    }
    const auto start = std::chrono::steady_clock::now();
    f.Run(names);
    const auto took = std::chrono::steady_clock::now() - start;
    for (const Site& site : sites)
        EXPECT_EQ(f.SiteWord(site.name), site.word) << site.name;
    // Three timeouts of one second each, and slack for a loaded machine.
    EXPECT_LT(took, 12s);
}

// A site whose certificate is refused is told so, with the reason, on the status line and
// in the site's step 4 reason.
TEST(SubmissionRun, RefusedCertificateNamesItsReason) {
    RunFixture f;
    support::HttpsServer secure(f.Home.path() / "tls", "");
    const std::string host = "https://127.0.0.1:" + std::to_string(secure.Port());
    f.AddSite("Secure Site",
              {{"sub", f.Block({.Host = host, .Path = "/page", .SuccessText = "secure"})}});
    f.Run({"Secure Site"});

    const auto& errors = f.Driver.State().HttpErrors;
    const auto site = std::find(errors.begin(), errors.end(), "Secure Site");
    ASSERT_NE(site, errors.end());
    ASSERT_NE(site + 1, errors.end());
    EXPECT_EQ((site + 1)->rfind(kCertificateRefused, 0), 0u) << *(site + 1);
    EXPECT_NE((site + 1)->find("certificate problem"), std::string::npos) << *(site + 1);
    const std::vector<std::string> statuses = f.Driver.View().StatusLines();
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const std::string& s) {
        return s.find("Secure Site: ") == 0 && s.find("certificate problem") != std::string::npos;
    })) << ::testing::PrintToString(statuses);
}

TEST(SubmissionRun, SkipEndsTheStalledSiteAndTheRunGoesOn) {
    StalledRun run;
    run.f.Driver.Skip();
    run.f.Driver.Wait();
    EXPECT_EQ(run.f.SiteWord("Stalled"), "Abort");
    EXPECT_EQ(run.f.SiteWord("After"), "Done");
    EXPECT_EQ(run.f.ResultLines(), (platform::Lines{"Stalled - Abort", "After - Done"}));
    EXPECT_TRUE(run.f.Driver.State().RetrySites.empty());
    EXPECT_EQ(run.f.Site("Stalled").MustBeChecked, "YES");
}

TEST(SubmissionRun, StopEndsTheRunAtOnce) {
    StalledRun run;
    const auto start = std::chrono::steady_clock::now();
    run.f.Driver.Stop();
    run.f.Driver.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(run.f.RequestsFor("/after"), 0);
    EXPECT_EQ(run.f.Driver.View().Count("GoToNextStep"), 1) << "only the Stop's own";
    EXPECT_EQ(run.f.ResultLines(), (platform::Lines{"Stalled - Abort"}));
    // The site in flight is reported as stopped by the user, not left without a word.
    EXPECT_EQ(run.f.SiteWord("Stalled"), "Abort");
    ASSERT_TRUE(run.f.Driver.Model().TopStepRow());
    EXPECT_EQ(run.f.Driver.Model().TopStepRow()->Result, "Abort");
    EXPECT_EQ(run.f.Driver.State().StepSitesProcessed, 0);
    EXPECT_FALSE(run.f.Driver.State().SubmissionRunning.load());
    // The resume state names the stopped site first, so a resume submits it again.
    EXPECT_EQ(platform::LoadFileToList(run.f.ProductFolder / "Resume" / "sites.dat"),
              (platform::Lines{"Stalled", "After"}));
}

// The mail channel as a test sets it.
class FakeEmail : public IEmailStep {
  public:
    explicit FakeEmail(EmailOutcome outcome, bool error = false)
        : outcome_(outcome), error_(error) {}
    EmailStepResult Send(const EmailStepInput& input, platform::RunControl& control) override {
        Inputs.push_back(input);
        if (outcome_ == EmailOutcome::Skipped)
            control.Skip();
        return {outcome_, error_, input.PageNumber, {}};
    }
    std::vector<EmailStepInput> Inputs;

  private:
    EmailOutcome outcome_;
    bool error_;
};

TEST(SubmissionRun, OutcomeRules) {
    support::FtpPeer ftpPeer;
    const std::uint16_t closedPort = support::ClosedPort();
    struct Case {
        const char* Name;
        std::function<tools::PlainBlocks(RunFixture&)> Blocks;
        std::optional<EmailOutcome> Email;
        bool EmailError = false;
        int FtpPort = 0;
        const char* SiteWord;
        const char* StepWord;
        std::vector<std::string> ResultLines;
        const char* MustBeChecked;
        bool Submitted;
        int Errors, Successful, Processed;
        std::vector<std::string> Pending = {};
        std::string SiteErrorText = "";
        int ErrorBoxes = 0;
        int Requests = -1;  // to "/ok", when it matters
    };
    auto http = [](int onSuccess, const char* path = "/ok") {
        return [=](RunFixture& f) {
            return tools::PlainBlocks{
                {"sub", f.Block({.Path = path, .OnSuccess = onSuccess, .SuccessText = "thank"})}};
        };
    };
    auto mail = [](const char* channel) {
        return [=](RunFixture&) {
            return tools::PlainBlocks{
                {"sub", MailStep(channel, "add@site.test", "New: |ProgramName|", {"Hi"})}};
        };
    };
    auto ftp = [](RunFixture& f) {
        return tools::PlainBlocks{{"sub", f.Block({.Channel = "FTP", .Path = "/"})}};
    };
    const Case cases[] = {
        {"success", http(-1), {}, false, 0, "Done", "Done", {"X - Done"}, "", true, 0, 1, 1},
        {"refused",
         http(-1, "/no"),
         {},
         false,
         0,
         "Failed",
         "Failed",
         {"X - Failed"},
         "YES",
         false,
         1,
         0,
         1},
        {"pending",
         http(-3),
         {},
         false,
         0,
         "Pending",
         "Done",
         {"X - Pending"},
         "",
         false,
         0,
         0,
         0,
         {"X"}},
        // A site whose steps end without a result word sent nothing the site took: it fails
        // with what was not done.
        {"no decision",
         http(-5),
         {},
         false,
         0,
         "Error",
         "Error",
         {"X - Error"},
         "YES",
         false,
         1,
         0,
         1,
         {},
         NoResultReason(-5)},
        {"step missing",
         [](RunFixture&) {
             return tools::PlainBlocks{{"typ", "a\r\nb"}};
         },
         {},
         false,
         0,
         "Error",
         "Error",
         {"X - Error"},
         "YES",
         false,
         1,
         0,
         1,
         {},
         kErrorLoadingSite},
        {"mail sent",
         mail("EMAIL"),
         EmailOutcome::Sent,
         false,
         0,
         "Done",
         "Done",
         {"X - Done"},
         "",
         true,
         0,
         1,
         1},
        {"mail failed",
         mail("EMAIL"),
         EmailOutcome::Failed,
         true,
         0,
         "Error",
         "Error",
         {"X - Error"},
         "YES",
         false,
         1,
         0,
         1,
         {},
         kErrorSendingEmail},
        {"mail skipped",
         mail("EMAIL"),
         EmailOutcome::Skipped,
         false,
         0,
         "Abort",
         "Abort",
         {"X - Abort"},
         "YES",
         false,
         1,
         0,
         1,
         {},
         kErrorSendingEmail},
        {"unknown channel",
         mail("email"),
         {},
         false,
         0,
         "Error",
         "Error",
         {"X - Error"},
         "YES",
         false,
         1,
         0,
         1,
         {},
         UnknownChannelReason("email")},
        {"ftp",
         ftp,
         {},
         false,
         ftpPeer.Port(),
         "Error",
         "Error",
         {"X - Error"},
         "YES",
         false,
         1,
         0,
         1,
         {},
         kFtpSentNothing},
        {"ftp refused",
         ftp,
         {},
         false,
         closedPort,
         "Error",
         "Error",
         {"X - Error"},
         "YES",
         false,
         1,
         0,
         1,
         {},
         kFtpSentNothing,
         1},
        // A name without a value: nothing is sent.
        {"fields and values apart",
         [](RunFixture& f) {
             return tools::PlainBlocks{
                 {"sub", "-\r\n-\r\n-\r\nHTTP\r\n" + f.Server.HostPort() +
                             "\r\n/ok\r\nGET\r\nStep\r\nname\r\n@\r\n-\r\n-2\r\nError\r\n-\r\n-"
                             "\r\n-1\r\nthank\r\n-"}};
         },
         {},
         false,
         0,
         "Failed",
         "Failed",
         {"X - Failed"},
         "YES",
         false,
         1,
         0,
         1,
         {},
         "",
         0,
         0},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.Server.On("/ok", ScriptedReply::Text("thank you"));
        f.Server.On("/no", ScriptedReply::Text("no"));
        FakeEmail email(c.Email.value_or(EmailOutcome::Failed), c.EmailError);
        f.Email = &email;
        f.Settings.Ftp = {"127.0.0.1", c.FtpPort, "", 0};
        f.AddSite("X", c.Blocks(f));
        f.Run({"X"});

        const SubmissionState& state = f.Driver.State();
        EXPECT_EQ(f.SiteWord("X"), c.SiteWord) << c.Name;
        const RunPageState page = f.Driver.Model().Page(RunPage::Step1);
        ASSERT_EQ(page.StepRows.size(), 1u) << c.Name;
        EXPECT_EQ(page.StepRows[0].Result, c.StepWord) << c.Name;
        EXPECT_EQ(f.ResultLines(), c.ResultLines) << c.Name;
        // One line per step row that has a result.
        EXPECT_EQ(f.DetailLines().size(), std::string(c.StepWord) == " " ? 0u : 1u) << c.Name;
        EXPECT_EQ(f.Site("X").MustBeChecked, c.MustBeChecked) << c.Name;
        EXPECT_EQ(f.Site("X").Submitted != "0", c.Submitted) << c.Name;
        EXPECT_EQ(state.ErrorCount, c.Errors) << c.Name;
        EXPECT_EQ(state.StepSitesSuccessful, c.Successful) << c.Name;
        EXPECT_EQ(state.SitesProcessed, c.Processed) << c.Name;
        EXPECT_EQ(state.StepSitesProcessed, 1) << c.Name;
        EXPECT_EQ(state.PendingSites, c.Pending) << c.Name;
        EXPECT_EQ(state.SiteErrorText, c.SiteErrorText) << c.Name;
        EXPECT_EQ(f.Driver.View().ErrorBoxes().size(), static_cast<std::size_t>(c.ErrorBoxes))
            << c.Name;
        EXPECT_EQ(f.Driver.View().Count("GoToNextStep"), 1) << c.Name;
        if (c.Requests >= 0) {
            EXPECT_EQ(f.RequestsFor("/ok"), c.Requests) << c.Name;
        }
        if (c.Email && c.Email != EmailOutcome::Skipped) {
            ASSERT_EQ(email.Inputs.size(), 1u);
            EXPECT_EQ(email.Inputs[0].MailSubject, "New: Super Notes");
            EXPECT_TRUE(email.Inputs[0].DoNotUseSMTP) << "no SMTP server is set";
        }
    }
    EXPECT_EQ(ftpPeer.Received(), "") << "the FTP step only connects";
}

TEST(SubmissionRun, SiteNotInTheDatabaseFailsAlone) {
    RunFixture f;
    f.Server.On("/ok", ScriptedReply::Text("thank you"));
    f.AddSite("Known", {{"sub", f.Block({.Path = "/ok", .SuccessText = "thank"})}});
    f.Run({"Known", "Ghost"});
    EXPECT_EQ(f.SiteWord("Known"), "Done");
    EXPECT_EQ(f.SiteWord("Ghost"), "Error");
    EXPECT_EQ(f.Driver.State().SiteErrorText, kSiteNotInDatabase);
    EXPECT_EQ(f.RequestsFor("/ok"), 1) << "Known is not submitted a second time";
    EXPECT_EQ(f.Driver.State().ErrorCount, 1);
    EXPECT_EQ(f.ResultLines(), (platform::Lines{"Known - Done", "Ghost - Error"}));
}

TEST(SubmissionRun, AValueThatCannotBeMadeSendsNothing) {
    RunFixture f;
    f.Product.Program_Cost_Dollars = "19.9x";
    f.Server.On("/price", ScriptedReply::Text("thank you"));
    f.Server.On("/login", ScriptedReply::Text("thank you"));
    f.AddSite("Priced",
              {{"sub", f.Block({.Path = "/price",
                                .Method = "POSTSPECIAL",
                                .Fields = {{"name", "|ProgramName|"}, {"price", "|RoundedPrice|"}},
                                .SuccessText = "thank"})}});
    // An empty value is a value: the login is sent empty.
    f.AddSite("Login", {{"sub", f.Block({.Path = "/login",
                                         .Fields = {{"user", "|SiteLogin|"}},
                                         .SuccessText = "thank"})}});
    f.Run({"Priced", "Login"});
    EXPECT_EQ(f.RequestsFor("/price"), 0);
    EXPECT_EQ(f.SiteWord("Priced"), "Error");
    EXPECT_EQ(f.SiteWord("Login"), "Done");
    const auto requests = f.Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Query(), "user=");
}

TEST(SubmissionRun, ASiteNeverReadsThePreviousSitesPage) {
    RunFixture f;
    f.Server.On("/a", ScriptedReply::Text("marker thank you"));
    f.Server.On("/b", ScriptedReply::Text("thank you"));
    f.AddSite("A", {{"sub", f.Block({.Path = "/a", .SuccessText = "thank"})}});
    f.AddSite(
        "B",
        {{"sub",
          f.Block({.Path = "/b", .SuccessText = "thank", .Commands = {"FINDTEXT", "marker"}})}});
    f.Run({"A", "B"});
    EXPECT_EQ(f.RequestsFor("/b"), 0);
    EXPECT_EQ(f.SiteWord("B"), "Error");
    EXPECT_EQ(f.Driver.State().SiteErrorText, kErrorProcessingSite);
}

// A run's steps go out over the connection its earlier requests left open, while each site
// keeps its own cookies; the next run opens connections of its own.
TEST(SubmissionRun, StepsShareTheRunsConnectionsButNotTheSitesCookies) {
    RunFixture f;
    f.Server.On("/a/login", ScriptedReply::Text("welcome").SetCookie("sid=A; path=/"));
    f.Server.On("/a/submit", ScriptedReply::Text("thank you"));
    f.Server.On("/b/login", ScriptedReply::Text("welcome"));
    f.Server.On("/b/submit", ScriptedReply::Text("thank you"));
    for (const std::string site : {"a", "b"})
        f.AddSite(
            site,
            {{"sub",
              f.Block({.Path = "/" + site + "/login", .OnSuccess = 1, .SuccessText = "welcome"})},
             {"1", f.Block({.Path = "/" + site + "/submit", .SuccessText = "thank you"})}});
    f.Run({"a", "b"});
    EXPECT_EQ(f.SiteWord("a"), "Done");
    EXPECT_EQ(f.SiteWord("b"), "Done");
    const auto got = f.Server.Requests();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].Header("Cookie"), "sid=A");
    EXPECT_EQ(got[2].Header("Cookie"), "");
    EXPECT_EQ(got[3].Header("Cookie"), "");
    EXPECT_EQ(f.Server.ConnectionCount(), 1u);

    f.Run({"b"});
    EXPECT_EQ(f.Server.RequestCount(), 6u);
    EXPECT_EQ(f.Server.ConnectionCount(), 2u);
}

TEST(SubmissionRun, AStepCycleEndsTheSite) {
    RunFixture f;
    f.Server.On("/next", ScriptedReply::Text("thank you"));
    // Step 1 sends nothing and leads to itself.
    f.AddSite("Cycle", {{"sub", f.Block({.Path = "/ok", .OnFailure = 1, .OnSuccess = 1})},
                        {"1", f.Block({.Method = "", .OnFailure = 1, .OnSuccess = 1})}});
    f.AddSite("Next", {{"sub", f.Block({.Path = "/next", .SuccessText = "thank"})}});
    f.Run({"Cycle", "Next"});
    EXPECT_EQ(f.SiteWord("Cycle"), "Error");
    EXPECT_EQ(f.SiteWord("Next"), "Done");
    // Every step of the cycle, the row of the step limit, and the next site's step.
    EXPECT_EQ(f.DetailLines().size(), static_cast<std::size_t>(kMaxStepsPerSite) + 2);
}

TEST(SubmissionRun, AMalformedSearchBlockMeansNoSearch) {
    RunFixture f;
    f.Server.On("/sub", ScriptedReply::Text("thank you"));
    f.AddSite("Odd", {{"sss", "search\r\n0\r\nupdate"},
                      {"150", f.Block({.Path = "/search", .SuccessText = "Version"})},
                      {"sub", f.Block({.Path = "/sub", .SuccessText = "thank"})}});
    f.Run({"Odd"});
    EXPECT_EQ(f.RequestsFor("/search"), 0);
    EXPECT_EQ(f.SiteWord("Odd"), "Done");
}

TEST(SubmissionRun, StopDuringAnFtpStepIsNotLost) {
    RunFixture f;
    support::FtpPeer silent("");
    f.Settings.Ftp = {"127.0.0.1", silent.Port(), "", 0};
    f.Server.On("/after", ScriptedReply::Text("thank you"));
    f.AddSite("Ftp", {{"sub", f.Block({.Channel = "FTP", .Path = "/"})}});
    f.AddSite("After", {{"sub", f.Block({.Path = "/after", .SuccessText = "thank"})}});
    f.Driver.Start(f.Inputs({"Ftp", "After"}));
    for (int i = 0; i < 500 && silent.Connections() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(silent.Connections(), 1);
    const auto start = std::chrono::steady_clock::now();
    f.Driver.Stop();
    f.Driver.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(f.RequestsFor("/after"), 0);
    EXPECT_TRUE(f.Driver.View().ErrorBoxes().empty());
}

// A second site named like another but for case is left out of the table, so it can never
// take the first one's account.
TEST(SubmissionRun, ACaseVariantSiteNeverGetsAnothersAccount) {
    RunFixture f;
    f.Accounts.Rows = {{"Beta Soft", "beta-user", "beta-pw", "LOGIN", "", ""}};
    f.Server.SetDefault(ScriptedReply::Text("thank you"));
    const std::vector<Field> account = {{"u", "|SiteLogin|"}, {"p", "|SitePassword|"}};
    tools::WriteSiteArchive(f.Home.path() / "Sites", "Beta Soft",
                            {{"sub", f.Block({.Path = "/own", .Fields = account})}}, kSiteKey,
                            kDefaultSiteKey);
    tools::WriteSiteArchive(f.Home.path() / "Sites", "BETA SOFT",
                            {{"sub", f.Block({.Path = "/steal", .Fields = account})}}, kSiteKey,
                            kDefaultSiteKey);
    support::WriteFile(f.Home.path() / "Sites" / "sites.dat",
                       "<SITE>\r\n<SITENAME>Beta Soft</SITENAME>\r\n"
                       "<PASSWORD>LOGINPASSWORD</PASSWORD>\r\n</SITE>\r\n"
                       "<SITE>\r\n<SITENAME>BETA SOFT</SITENAME>\r\n</SITE>\r\n");
    f.Sites.LoadSites();
    EXPECT_EQ(f.Sites.CaseClashSites(), (std::vector<std::string>{"BETA SOFT"}));

    f.Run({"BETA SOFT", "Beta Soft"});

    EXPECT_EQ(f.RequestsFor("/steal"), 0);
    for (const auto& r : f.Server.Requests()) {
        if (r.Path() == "/own") {
            EXPECT_EQ(r.Query(), "u=beta-user&p=beta-pw");
        }
    }
    EXPECT_EQ(f.RequestsFor("/own"), 1);
}

TEST(SubmissionRun, StoresTheAccountAfterALoginStep) {
    RunFixture f;
    f.Accounts.CommonLogin = "author";
    f.Accounts.CommonPassword = "s3cret";
    f.Accounts.Rows = {{"Members", "", "", "LOGIN", "", ""}, {"Picky", "", "", "LOGIN", "", ""}};
    f.Server.On("/login", ScriptedReply::Text("welcome"));
    f.Server.On("/next", ScriptedReply::Text("thank you"));
    f.Server.On("/picky", ScriptedReply::Text("login here"));
    f.AddSite("Members", {{"sub", f.Block({.Path = "/login",
                                           .Title = "Entering login information",
                                           .OnSuccess = 1,
                                           .SuccessText = "welcome"})},
                          {"1", f.Block({.Path = "/next", .SuccessText = "thank"})}});
    // A login from the site that the accounts file cannot hold is not stored.
    f.AddSite("Picky",
              {{"sub", f.Block({.Path = "/picky", .OnSuccess = 1, .SuccessText = "login"})},
               {"1", f.Block({.Path = "/next",
                              .SuccessText = "thank",
                              .Commands = {"ADDASLOGIN", "we<b>"}})}});
    f.Run({"Members", "Picky"});
    EXPECT_EQ(f.SiteWord("Members"), "Done");
    EXPECT_EQ(f.Accounts.Rows[0].Login, "author");
    EXPECT_EQ(f.Accounts.Rows[0].Password, "s3cret");
    EXPECT_NE(platform::LoadFileToString(f.ProductFolder / "password.dat")
                  .find("<Site_Login>author</Site_Login>"),
              std::string::npos);
    EXPECT_EQ(f.SiteWord("Picky"), "Error");
    EXPECT_EQ(f.RequestsFor("/next"), 1) << "only Members' step 1";
    EXPECT_EQ(f.Accounts.Rows[1].Login, "");
    EXPECT_EQ(f.Driver.View().Count("StoreSiteAccount"), 1);
}

TEST(SubmissionRun, FailedLinkCheckTouchesNoSite) {
    RunFixture f;
    f.Settings.ValidateLinks = true;
    f.Driver.View().SetLinksPass(false);
    f.AddSite("X", {{"sub", f.Block({.Path = "/ok", .SuccessText = "thank"})}});
    f.Run({"X"});
    EXPECT_EQ(f.Server.RequestCount(), 0u);
    EXPECT_EQ(f.Driver.View().Count("AddSiteRow"), 0);
    EXPECT_EQ(f.Driver.View().Count("GoToNextStep"), 0);
    EXPECT_EQ(f.Driver.View().Count("DisableRunButtons"), 2);
    EXPECT_FALSE(f.Driver.State().SubmissionRunning.load());
}

TEST(SubmissionRun, TheFirstPassRunsBelowNormalPriorityTheSecondAtNormal) {
    const int normal = platform::ThisThreadNice();
    if (normal >= 19)
        GTEST_SKIP() << "already at the lowest priority";
    for (const int jobKind : {1, 3}) {
        RunFixture f;
        f.AddSite("Site A", {{"sub", f.Block({.Path = "/ok", .SuccessText = "thank you"})}});
        f.Server.On("/ok", ScriptedReply::Text("thank you"));
        std::atomic<int> seen{normal};
        f.Driver.View().SetOnCall([&](const std::string& call) {
            if (call.rfind("AddSiteRow", 0) == 0)
                seen = platform::ThisThreadNice();
        });
        HeadlessRunInputs in = f.Inputs({"Site A"});
        in.JobKind = jobKind;
        f.Driver.Run(std::move(in));
        if (jobKind == 1) {
            EXPECT_GT(seen.load(), normal);
        } else {
            EXPECT_EQ(seen.load(), normal);
        }
    }
}

// Nothing to submit is no finished submission: the wizard stays, and says why.
TEST(SubmissionRun, AnEmptyWorkListDoesNotMoveTheWizard) {
    RunFixture f;
    f.Run({});
    EXPECT_EQ(f.Driver.View().Count("AddSiteRow"), 0);
    EXPECT_EQ(f.Driver.View().Count("GoToNextStep"), 0);
    EXPECT_EQ(f.Driver.View().StatusLines(), (std::vector<std::string>{kSitesGateMessage}));
    EXPECT_FALSE(std::filesystem::exists(f.RunFolder()));
    EXPECT_FALSE(f.Driver.State().SubmissionRunning.load());
}

// An error that ends the run early reaches the user with its path; the wizard stays and the
// sites stay as they were.
TEST(SubmissionRun, AnErrorThatEndsTheRunEarlyIsNoNormalEnd) {
    RunFixture f;
    f.AddSite("X", {{"sub", f.Block({.Path = "/ok", .SuccessText = "thank you"})}});
    f.Server.On("/ok", ScriptedReply::Text("thank you"));
    support::WriteFile(f.RunFolder(), "a file where the run folder goes");
    f.Run({"X"});
    EXPECT_EQ(f.Server.RequestCount(), 0u);
    EXPECT_EQ(f.Driver.View().Count("GoToNextStep"), 0);
    ASSERT_EQ(f.Driver.View().ErrorBoxes().size(), 1u);
    const std::string error = f.Driver.View().ErrorBoxes()[0];
    EXPECT_EQ(error.rfind(kRunEndedByError, 0), 0u) << error;
    EXPECT_NE(error.find(f.RunFolder().string()), std::string::npos) << error;
    EXPECT_EQ(f.Driver.View().StatusLines().back(), error);
    EXPECT_TRUE(f.Driver.View().UncheckedSites().empty());
    EXPECT_FALSE(f.Driver.State().SubmissionRunning.load());
}

TEST(SubmissionRun, ShareMeStoresItsAccountBeforeEveryStep) {
    RunFixture f;
    f.Accounts.CommonLogin = "author";
    f.Server.On("/one", ScriptedReply::Text("thank you"));
    f.Server.On("/two", ScriptedReply::Text("thank you"));
    f.AddSite("ShareMe",
              {{"sub", f.Block({.Path = "/one", .OnSuccess = 1, .SuccessText = "thank"})},
               {"1", f.Block({.Path = "/two", .SuccessText = "thank"})}});
    f.Run({"ShareMe"});
    EXPECT_EQ(f.Driver.View().Count("StoreSiteAccount"), 2);
    EXPECT_EQ(f.SiteWord("ShareMe"), "Done");
}

}  // namespace
}  // namespace engine::testing
