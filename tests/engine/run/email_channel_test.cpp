/*
 * Tests the e-mail step, from building the message and the gateway form up to whole runs.
 * BuildMailMessage keeps injected CR LF out of the headers, encodes non-ASCII header text and
 * sends the body as quoted-printable within the line limit. EmailChannel.Send tries SMTP unless
 * DoNotUseSMTP is set and writes the expanded body as page N. If SMTP fails, it posts a form to
 * the HTTP gateway and writes the reply as page N+1. Skip and Stop from a RunControl are checked
 * during the SMTP dialogue and the gateway post. The last tests run a site through a RunFixture
 * driver and check counters, status words and the error list.
 */
#include "engine/run/email_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/clients/mail_gateway.h"
#include "engine/wizard/wizard.h"
#include "engine/wizard/wizard_results.h"
#include "run_fixture.h"
#include "support/ftp_peer.h"
#include "support/http_test_server.h"
#include "support/smtp_test_server.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using platform::SiteStatus;
using support::ScriptedReply;

// Undoes quoted-printable: "=" before CR LF is a soft break and is dropped, and "=" with two hex
// digits becomes that byte, so "=3D" gives "=".
std::string QpDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
        } else if (text[i] == '=' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Undoes form encoding: "+" becomes a space and "%26" becomes "&".
std::string FormDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += text[i];
    }
    return out;
}

// The form's fields by name, decoded.
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::istringstream in(body);
    for (std::string pair; std::getline(in, pair, '&');) {
        const auto eq = pair.find('=');
        // Splits at the first "=" only and decodes the value after the split, so an encoded "=" or
        // "&" inside a value survives.
        fields.emplace_back(pair.substr(0, eq), FormDecode(pair.substr(eq + 1)));
    }
    return fields;
}

// Keeps the headers up to and including the CR LF of the last header line; the body starts two
// characters after its end.
std::string HeaderBlock(const std::string& message) {
    return message.substr(0, message.find("\r\n\r\n") + 2);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(MailMessage, HeadersStayOnTheirLinesAndTheBodyArrivesWhole) {
    const std::string longLine(2000, 'x');
    // Name, sender, recipient and subject each carry CR LF plus an extra header. The body lines
    // hold a trailing space, form-special characters, a lone dot, a 2000-character line and
    // non-ASCII text.
    const MailText mail{"Ann\r\nBcc: victim@example.net",
                        "ann@example.com",
                        "desk@example.org\r\nCc: other@example.net",
                        "Größe\r\nX-Evil: 1",
                        {"Price = 5 ", "a&b=c+d%20", ".", longLine, "Grüße"}};
    const std::string m = BuildMailMessage(mail, "Sat, 14 Mar 2026 12:00:00 +0000");
    const std::string headers = HeaderBlock(m);
    for (const char* injected : {"\r\nBcc:", "\r\nCc:", "\r\nX-Evil:"})
        EXPECT_EQ(headers.find(injected), std::string::npos) << injected;
    // The line break is removed from the display name rather than starting a new header, and the
    // name stays quoted.
    EXPECT_NE(headers.find("From: \"AnnBcc: victim@example.net\" <ann@example.com>\r\n"),
              std::string::npos)
        << headers;
    EXPECT_NE(headers.find("\r\nX-Mailer: The Bat! (v1.62d) Business\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nContent-Type: text/plain; charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nMIME-Version: 1.0\r\n"), std::string::npos);
    // Every line is ended by CR LF and none passes the line limit.
    std::istringstream lines(m);
    // getline splits on LF and leaves the CR at the end of each line, and the size counts it, so
    // the 2000-character line must have been cut by soft breaks.
    for (std::string line; std::getline(lines, line);) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        EXPECT_LE(line.size(), 78u);
    }
    const std::string body = m.substr(m.find("\r\n\r\n") + 4);
    // Decoding joins the soft-broken long line back together, and each body line ends with CR LF.
    EXPECT_EQ(QpDecode(body), "Price = 5 \r\na&b=c+d%20\r\n.\r\n" + longLine + "\r\nGrüße\r\n");
}

TEST(MailMessage, EncodesNonAsciiHeaderTextAndNames) {
    EXPECT_EQ(EncodeHeaderText("New program"), "New program");
    EXPECT_EQ(EncodeHeaderText("Größe"), "=?UTF-8?B?R3LDtsOfZQ==?=");
    // A long text is split between characters, never inside one.
    const std::string longText(60, 'a');
    // Sixty ASCII letters plus a two-byte character are too long for one encoded word, so the
    // result folds with CR LF and a space before the next encoded word.
    const std::string encoded = EncodeHeaderText(longText + "ö");
    EXPECT_NE(encoded.find("\r\n =?UTF-8?B?"), std::string::npos);
    EXPECT_EQ(MailSenderName("Ann", ""), "Ann");
    EXPECT_EQ(MailSenderName("Ann", "Lee"), "Ann Lee");
    // A plain ASCII name goes into From unquoted, and an empty date string still gives a message.
    const std::string m = BuildMailMessage({"Ann", "a@b.c", "d@e.f", "s", {}}, "");
    EXPECT_NE(m.find("From: Ann <a@b.c>\r\n"), std::string::npos);
}

TEST(MailGateway, FieldsKeepTheirOrderAndDecodeBackToThemselves) {
    // The gateway form puts the site's address in From and the sender's in To, and the values hold
    // "%", "&", "=" and "+" that must decode back exactly.
    const GatewayMail mail{"add@site.test", "ann@example.com", "Ann Lee", "50% & more",
                           "\na&b=c+d%20\n"};
    const std::string body = BuildGatewayBody(mail);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"From", "add@site.test"},
        {"To", "ann@example.com"},
        {"FromName", "Ann Lee"},
        {"Subject", "50% & more"},
        {"Message", "\na&b=c+d%20\n"}};
    EXPECT_EQ(FormFields(body), expected);

    EXPECT_EQ(GatewayAddressOf("mail.example.com").Url, "http://mail.example.com/cgi-bin/mail.cgi");
    EXPECT_EQ(GatewayAddressOf("https://mail.example.com/").Referer,
              "https://mail.example.com/sendmail.htm");
    EXPECT_TRUE(GatewayAddressOf("").Url.empty());
    EXPECT_TRUE(GatewayAddressOf("  ").Url.empty());
}

// Each case sets one input. Skip and Abort give Skipped and Stopped; an Error status, a site error
// or a nonzero code gives Failed; only None with no error and a zero code gives Sent.
TEST(MailOutcome, SkipAndStopWinThenAnyErrorFails) {
    struct Case {
        SiteStatus status;
        bool siteError;
        int code;
        SmtpVerdict verdict;
    } cases[] = {
        {SiteStatus::None, false, 0, SmtpVerdict::Sent},
        {SiteStatus::None, false, 7, SmtpVerdict::Failed},
        {SiteStatus::None, true, 0, SmtpVerdict::Failed},
        {SiteStatus::Error, false, 0, SmtpVerdict::Failed},
        {SiteStatus::Skip, false, 0, SmtpVerdict::Skipped},
        {SiteStatus::Abort, false, 0, SmtpVerdict::Stopped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeSmtpSend(c.status, c.siteError, c.code), c.verdict)
            << platform::SiteStatusWord(c.status) << " " << c.siteError << " " << c.code;
}

// The channel against a real SMTP server and the loopback gateway.
class EmailChannelTest : public ::testing::Test {
  protected:
    // Points SMTP at the given loopback port and the gateway at this fixture's HTTP server.
    EmailChannelSettings Settings(std::uint16_t smtpPort) const {
        EmailChannelSettings s;
        s.SMTPServer = "127.0.0.1";
        s.SMTPPort = std::to_string(smtpPort);
        s.MailGatewayHost = gateway.HostPort();
        s.Request.HTTPExpire = 10;
        s.General_Email = "ann@example.com";
        s.Contact_First_Name = "Ann";
        s.Contact_Last_Name = "Lee";
        return s;
    }
    // The body uses "|N|", which Expand replaces with the program name. Page number 3 puts the
    // body in X.htm3 and a gateway reply in X.htm4.
    EmailStepInput Input(std::string to = "add@site.test") const {
        EmailStepInput in;
        in.MailTo = std::move(to);
        in.MailSubject = "New: Super Notes";
        in.Body = {"Name: |N|", "a&b=c+d%20"};
        in.Expand = [](const std::string& t) {
            std::string out = t;
            if (auto p = out.find("|N|"); p != std::string::npos)
                out.replace(p, 3, "Super Notes");
            return out;
        };
        in.RunFolder = home.path();
        in.SiteName = "X";
        in.PageNumber = 3;
        return in;
    }
    std::filesystem::path Page(int n) const { return home.path() / ("X.htm" + std::to_string(n)); }
    // Counts only posts to the gateway's mail path and ignores any other request.
    int GatewayPosts() const {
        int n = 0;
        for (const auto& r : gateway.Requests())
            n += r.Path() == "/cgi-bin/mail.cgi";
        return n;
    }

    support::TempFolder home;
    support::HttpTestServer gateway;
    platform::RunControl control;
    HttpRunState state;
};

TEST_F(EmailChannelTest, SendsBySmtpAndKeepsTheBodyAsThePage) {
    support::SmtpServerOptions options;
    options.login = "ann";
    options.password = "s3cret";
    support::SmtpTestServer smtp(home.path() / "smtp", options);
    ASSERT_TRUE(smtp.Ready());
    EmailChannelSettings s = Settings(smtp.Port());
    s.SMTPAuth = true;
    s.SMTPLogin = "ann";
    s.SMTPPassword = "s3cret";
    EmailChannel channel(s, &state);
    const EmailStepResult r = channel.Send(Input(), control);
    EXPECT_EQ(r.Outcome, EmailOutcome::Sent);
    EXPECT_FALSE(r.SiteError);
    EXPECT_EQ(r.LastPageNumber, 3);
    // The body page holds the expanded lines joined by CR LF, not encoded; there is no page 4
    // because the gateway was not used.
    EXPECT_EQ(ReadFile(Page(3)), "Name: Super Notes\r\na&b=c+d%20\r\n");
    EXPECT_FALSE(std::filesystem::exists(Page(4)));
    EXPECT_EQ(GatewayPosts(), 0);
    const auto mails = smtp.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "ann@example.com");
    EXPECT_EQ(mails[0].to, "add@site.test");
    EXPECT_EQ(mails[0].login, "ann");
    const std::string headers = HeaderBlock(mails[0].content);
    EXPECT_NE(headers.find("From: Ann Lee <ann@example.com>\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("\r\nTo: add@site.test\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nSubject: New: Super Notes\r\n"), std::string::npos);
    // Skips the header block and the CR LF of the blank line, then decodes the body.
    EXPECT_EQ(QpDecode(mails[0].content.substr(headers.size() + 2)),
              "Name: Super Notes\r\na&b=c+d%20\r\n");
}

TEST_F(EmailChannelTest, FallsBackToTheGateway) {
    support::SmtpServerOptions options;
    // The server refuses every recipient in site.test, so each SMTP attempt fails before data and
    // no mail is stored, as the last check shows.
    options.refuseRecipient = "site.test";
    support::SmtpTestServer smtp(home.path() / "smtp", options);
    ASSERT_TRUE(smtp.Ready());
    // bodyPage says whether page 3 should exist: with DoNotUseSMTP the body page is not written,
    // yet the gateway reply still goes to page 4 even on a 500.
    struct Case {
        const char* name;
        bool doNotUseSmtp;
        int status;
        EmailOutcome outcome;
        bool bodyPage;
    } cases[] = {
        {"recipient refused, gateway takes it", false, 200, EmailOutcome::Sent, true},
        {"no SMTP: only the gateway", true, 200, EmailOutcome::Sent, false},
        {"gateway fails too", false, 500, EmailOutcome::Failed, true},
    };
    for (const Case& c : cases) {
        // Removes the pages from the previous case so this case's checks see only its own writes.
        std::filesystem::remove(Page(3));
        std::filesystem::remove(Page(4));
        gateway.ClearRequests();
        gateway.On("/cgi-bin/mail.cgi", ScriptedReply::Text("reply page", c.status));
        EmailChannel channel(Settings(smtp.Port()), &state);
        EmailStepInput in = Input();
        in.DoNotUseSMTP = c.doNotUseSmtp;
        const EmailStepResult r = channel.Send(in, control);
        EXPECT_EQ(r.Outcome, c.outcome) << c.name;
        EXPECT_EQ(r.LastPageNumber, 4) << c.name;
        EXPECT_EQ(std::filesystem::exists(Page(3)), c.bodyPage) << c.name;
        EXPECT_EQ(ReadFile(Page(4)), "reply page") << c.name;
        // MailFailed stays false in every case, even when the gateway fails too.
        EXPECT_FALSE(state.MailFailed.load()) << c.name;
        ASSERT_EQ(GatewayPosts(), 1) << c.name;
        const support::RecordedRequest post = gateway.Requests().back();
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.Header("Referer"), gateway.Url("/sendmail.htm"));
        EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_FALSE(post.HasHeader("Cookie"));
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"From", "add@site.test"},
            {"To", "ann@example.com"},
            {"FromName", "Ann Lee"},
            {"Subject", "New: Super Notes"},
            {"Message", "\nName: Super Notes\na&b=c+d%20\n"}};
        // Message is the expanded body joined by LF, with one LF before and one after.
        EXPECT_EQ(FormFields(post.body), expected) << c.name;
    }
    EXPECT_TRUE(smtp.Mails().empty());
}

TEST_F(EmailChannelTest, NoGatewayHostFailsWithoutARequest) {
    // No listener on the SMTP port and no gateway host, so Send fails with the fixed text and
    // makes no HTTP request at all.
    EmailChannelSettings s = Settings(support::ClosedPort());
    s.MailGatewayHost.clear();
    EmailChannel channel(s, &state);
    const EmailStepResult r = channel.Send(Input(), control);
    EXPECT_EQ(r.Outcome, EmailOutcome::Failed);
    EXPECT_TRUE(r.SiteError);
    EXPECT_EQ(r.LastHttpError, "Error sending e-mail.");
    EXPECT_EQ(gateway.RequestCount(), 0u);
}

// Skip and Stop before the mail's data end the send at once with nothing of the mail sent;
// after it the server's verdict judges, and a verdict that does not come within the HTTP
// time-out of the press leaves the mail as one the site may have. The gateway never sends it
// again.
TEST_F(EmailChannelTest, SkipAndStopBeforeTheMailEndItAndAfterItWaitForTheVerdict) {
    // Server options stall at RCPT, delay the DATA reply by 1.5 s, or never answer after data.
    // hooks is how often BeforeData ran, and within bounds the time from the press to Send's
    // return.
    struct Case {
        const char* name;
        bool stop;
        support::SmtpServerOptions server;
        EmailOutcome outcome;
        int hooks;  // BeforeData calls
        std::chrono::milliseconds within;
    } cases[] = {
        {"skip at RCPT", false, {.stallRecipient = true}, EmailOutcome::Skipped, 0, 1s},
        {"stop at RCPT", true, {.stallRecipient = true}, EmailOutcome::Stopped, 0, 1s},
        {"skip after data, slow verdict",
         false,
         {.dataReplyDelay = 1500ms},
         EmailOutcome::Sent,
         1,
         2s},
        {"stop after data, slow verdict",
         true,
         {.dataReplyDelay = 1500ms},
         EmailOutcome::Sent,
         1,
         2s},
        {"skip after data, no verdict",
         false,
         {.stallData = true},
         EmailOutcome::MayHaveReached,
         1,
         2500ms},
        {"stop after data, no verdict",
         true,
         {.stallData = true},
         EmailOutcome::MayHaveReached,
         1,
         2500ms},
    };
    gateway.On("/cgi-bin/mail.cgi", ScriptedReply::Text("ok"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server and spool folder, numbered by n.
        support::SmtpTestServer smtp(home.path() / ("smtp" + std::to_string(n++)), c.server);
        ASSERT_TRUE(smtp.Ready());
        platform::RunControl run;
        run.SetRequestKind("EMAIL");
        EmailChannelSettings settings = Settings(smtp.Port());
        // With HTTPExpire at 2, a 1.5 s verdict still arrives and counts as Sent. A verdict that
        // never comes is waited out after the press, so those cases allow 2.5 s and give
        // MayHaveReached.
        settings.Request.HTTPExpire = 2;
        EmailChannel channel(settings, &state);
        int hooks = 0;
        EmailStepInput in = Input();
        in.BeforeData = [&hooks] { ++hooks; };
        std::chrono::steady_clock::time_point pressed{};
        // Waits up to ten seconds until the server saw the recipient, in the stall cases, or
        // stored the mail, and only then records the time and presses.
        std::thread presser([&] {
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (std::chrono::steady_clock::now() < until &&
                   (c.server.stallRecipient ? !smtp.SawRecipient() : smtp.Mails().empty()))
                std::this_thread::sleep_for(20ms);
            pressed = std::chrono::steady_clock::now();
            c.stop ? StopRun(run) : SkipSite(run);
        });
        const EmailStepResult r = channel.Send(in, run);
        const auto ended = std::chrono::steady_clock::now();
        presser.join();
        EXPECT_EQ(r.Outcome, c.outcome);
        EXPECT_EQ(hooks, c.hooks);
        // DataSent is true exactly when BeforeData ran, and the server stored exactly that many
        // mails.
        EXPECT_EQ(r.DataSent, c.hooks == 1);
        EXPECT_LT(ended - pressed, c.within);
        EXPECT_EQ(smtp.Mails().size(), static_cast<std::size_t>(c.hooks));
        // No case falls back to the gateway, whether after a press or an unknown verdict.
        EXPECT_EQ(GatewayPosts(), 0);
    }
}

TEST_F(EmailChannelTest, SkipDoesNotEndTheGatewayPostButStopDoes) {
    for (bool stop : {false, true}) {
        gateway.ClearRequests();
        ScriptedReply slow = ScriptedReply::Text("accepted");
        // The gateway holds its reply for 1.5 s, so a press during the post comes before the
        // answer.
        slow.delay = 1500ms;
        gateway.On("/cgi-bin/mail.cgi", slow);
        platform::RunControl run;
        EmailChannel channel(Settings(0), &state);
        EmailStepInput in = Input();
        in.DoNotUseSMTP = true;
        std::thread presser([&] {
            // Presses only once the post has reached the server.
            gateway.WaitForRequests(1, 5s);
            stop ? run.Stop() : run.Skip();
        });
        const auto start = std::chrono::steady_clock::now();
        const EmailStepResult r = channel.Send(in, run);
        presser.join();
        if (stop) {
            EXPECT_EQ(r.Outcome, EmailOutcome::Stopped);
            // Stop abandons the post well before the delayed reply; Skip waits for it and writes
            // the reply as page 4.
            EXPECT_LT(std::chrono::steady_clock::now() - start, 1400ms);
        } else {
            EXPECT_EQ(r.Outcome, EmailOutcome::Sent);
            EXPECT_EQ(ReadFile(Page(4)), "accepted");
        }
    }
}

TEST(EmailRun, AnEmailStepIsSubmittedEndToEnd) {
    testing::RunFixture f;
    support::SmtpTestServer smtp(f.Home.path() / "smtp");
    ASSERT_TRUE(smtp.Ready());
    f.Settings.SMTPServer = "127.0.0.1";
    f.Settings.SMTPPort = std::to_string(smtp.Port());
    // |ProgramName| in the subject and body is expanded from the fixture's product, which yields
    // Super Notes.
    f.AddSite("X", {{"sub", testing::MailStep("EMAIL", "add@site.test", "New: |ProgramName|",
                                              {"Program: |ProgramName|"})}});
    HeadlessRunInputs inputs = f.Inputs({"X"});
    EmailChannelSettings mail;
    mail.SMTPServer = f.Settings.SMTPServer;
    mail.SMTPPort = f.Settings.SMTPPort;
    mail.General_Email = f.Product.General_Email;
    mail.Contact_First_Name = "Ann";
    inputs.Mail = mail;
    f.Driver.Run(std::move(inputs));

    EXPECT_EQ(f.Driver.State().EmailsSent, 1);
    EXPECT_EQ(f.Driver.State().StepSitesSuccessful, 1);
    EXPECT_EQ(f.SiteWord("X"), "Done");
    // A sent mail leaves the site's must-be-checked mark empty.
    EXPECT_EQ(f.Site("X").MustBeChecked, "");
    const auto mails = smtp.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "add@site.test");
    EXPECT_NE(mails[0].content.find("Subject: New: Super Notes\r\n"), std::string::npos)
        << mails[0].content;
    EXPECT_NE(mails[0].content.find("\r\n\r\nProgram: Super Notes\r\n"), std::string::npos);
}

// An e-mail step that cannot be sent at all, or whose gateway cannot be reached, fails with
// its reason: on the site's row and the status line, among the error pairs and on step 4.
TEST(EmailRun, AFailedSendNamesItsReason) {
    // The first case has no SMTP server and no gateway, so it gets the fixed text. The second
    // points the gateway at a closed port, so any non-empty connection error is accepted.
    const struct {
        const char* name;
        std::string gateway;
        std::string reason;  // empty: any text but none
    } cases[] = {
        {"no server, no gateway", "", "Error sending e-mail."},
        {"gateway unreachable", "127.0.0.1:" + std::to_string(support::ClosedPort()), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RunFixture f;
        f.Settings.SMTPServer.clear();
        f.AddSite("M", {{"sub", testing::MailStep("EMAIL", "add@site.test", "New", {"Hello"})}});
        HeadlessRunInputs inputs = f.Inputs({"M"});
        EmailChannelSettings mail;
        mail.MailGatewayHost = c.gateway;
        mail.Request.HTTPExpire = 5;
        mail.General_Email = f.Product.General_Email;
        inputs.Mail = mail;
        f.Driver.Run(std::move(inputs));

        const SubmissionState& state = f.Driver.State();
        // HttpErrors holds pairs of site name and reason, so one failed site gives two entries.
        ASSERT_EQ(state.HttpErrors.size(), 2u);
        EXPECT_EQ(state.HttpErrors[0], "M");
        const std::string reason = state.HttpErrors[1];
        if (!c.reason.empty()) {
            EXPECT_EQ(reason, c.reason);
        } else {
            EXPECT_FALSE(reason.empty());
        }
        EXPECT_EQ(state.SiteErrorText, reason);
        EXPECT_EQ(f.SiteWord("M"), "Error");
        // The status line joins the site and the reason with two spaces, a dash and two spaces.
        EXPECT_EQ(f.Driver.Model().StatusLine(), "Submission failed to M  -  " + reason);
        EXPECT_EQ(state.ErrorCount, 1);
        // Step 1's rows in run order are paired with the error pairs, giving one row for M that
        // carries the same reason.
        const auto rows = BuildErrorList(
            StepEntriesInRunOrder(f.Driver.Model().Page(RunPage::Step1).StepRows, {}),
            state.HttpErrors, {});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Reason, reason);
    }
}

}  // namespace
}  // namespace engine
