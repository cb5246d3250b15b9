#include "engine/reports/error_report.h"

#include <algorithm>
#include <mutex>

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "platform/text/text_encode.h"
#include "support/ftp_peer.h"
#include "support/http_test_server.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::ErrorReportRow;

constexpr const char* kSitePassword = "S3cret&Pw!";

class RecordingView : public engine::IErrorReportView {
  public:
    void ShowErrorReportStatus(const std::string& text) override {
        std::lock_guard lock(mutex_);
        statuses.push_back(text);
    }
    void ShowErrorReportProgress(int percent) override {
        std::lock_guard lock(mutex_);
        progress.push_back(percent);
    }
    std::vector<std::string> statuses;
    std::vector<int> progress;

  private:
    std::mutex mutex_;
};

// A product with its data files, its secrets and a subfolder; a run folder with pages of
// reported and unreported sites.
struct ReportFixture {
    support::TempFolder folder;
    fs::path company = folder.path() / "Products" / "Xco";
    fs::path product = company / "Alpha";
    fs::path run = folder.path() / "Submits" / "Alpha_05-03-2005";
    fs::path temp = folder.path() / "Temp12345";

    ReportFixture() {
        support::WriteFile(product / "product.dat", "<Program_Name>Alpha</Program_Name>\r\n");
        support::WriteFile(product / "URLS.dat", "<Download>http://x.example/a.zip</Download>");
        support::WriteFile(product / "Password.DAT",
                           std::string("<Site_Name>SiteOne</Site_Name>\r\n<Site_Login>"
                                       "plainlogin</Site_Login>\r\n<Site_Password>") +
                               kSitePassword + "</Site_Password>");
        support::WriteFile(product / "regkey.dat", "KEY-1234");
        support::WriteFile(product / "notes.txt", "private notes");
        support::WriteFile(product / "Resume" / "product.dat", "resume copy");
        support::WriteFile(folder.path() / "outside.dat", "outside");
        fs::create_symlink(folder.path() / "outside.dat", product / "sites.dat");
        support::WriteFile(company / "password.dat",
                           "<Common_Login>companyLogin</Common_Login>\r\n"
                           "<Common_EMail_Login>me@xco.example</Common_EMail_Login>\r\n"
                           "<Common_Password>CompanyPw9</Common_Password>");

        support::WriteFile(run / "SiteOne.htm0", "<p>Welcome me@xco.example</p>");
        support::WriteFile(run / "siteone.HTM1",
                           std::string("<input value=\"") + kSitePassword +
                               "\"> pw=" + platform::UrlEncode(kSitePassword, false) +
                               " user=plainlogin common=CompanyPw9 smtp=SmtpPw77 pin=abc");
        support::WriteFile(run / "SiteOneX.htm0", "another site");
        support::WriteFile(run / "SiteTwo.htm0", "already listed");
        support::WriteFile(run / "Other.htm0", "not reported");
        fs::create_directories(temp);
    }

    engine::ErrorReportInput Input() const {
        engine::ErrorReportInput in;
        in.Rows = {
            {"SiteOne", "", "Error entering login information",
             "Login and/or password is incorrect", "Enter correct login and password."},
            {"SiteTwo", "", "Latest version is already listed.",
             "Latest version is already listed.", "None"},
            {"Site3", "", "Unknown", "Unknown", "Unknown"},
        };
        in.ProductFolder = product;
        in.RunFolder = run;
        in.TempFolder = temp;
        in.Program_Name = "Alpha";
        in.General_Email = "me@xco.example";
        in.Contact_First_Name = "Ann";
        in.Contact_Last_Name = "Lee";
        in.Today = platform::EncodeDate(2005, 3, 5);
        in.ReportAddress = "support@maker.example";
        in.Secrets = {"SmtpPw77", "abc"};
        return in;
    }
};

std::string FormDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size())
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)), i += 2;
        else
            out += text[i];
    }
    return out;
}

std::string Base64Decode(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const std::size_t d = digits.find(c);
        if (d == std::string::npos)
            continue;
        value = value << 6 | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(value >> bits & 0xff);
        }
    }
    return out;
}

std::vector<std::string> Names(const std::vector<platform::zip::Member>& members) {
    std::vector<std::string> names;
    for (const auto& m : members)
        names.push_back(m.Name);
    return names;
}

const std::string& Bytes(const std::vector<platform::zip::Member>& members,
                         const std::string& name) {
    static const std::string none;
    for (const auto& m : members)
        if (m.Name == name)
            return m.Bytes;
    return none;
}

TEST(ErrorReportArchive, PacksOnlyProductDataAndTheReportedSitesPagesMasked) {
    ReportFixture f;
    const engine::ErrorReportInput in = f.Input();
    const std::string text = engine::ErrorReportText(engine::ReportedRows(in.Rows));
    EXPECT_EQ(text,
              "SiteOne\r\nError entering login information\r\nLogin and/or password is "
              "incorrect\r\nEnter correct login and password.\r\n"
              "Site3\r\nUnknown\r\nUnknown\r\nUnknown\r\n");

    const auto members = engine::ErrorReportMembers(in, text);
    EXPECT_EQ(Names(members), (std::vector<std::string>{"product.dat", "URLS.dat", "SiteOne.htm0",
                                                        "siteone.HTM1", "ErrorReport.txt"}));
    EXPECT_EQ(Bytes(members, "SiteOne.htm0"), "<p>Welcome me@xco.example</p>");
    EXPECT_EQ(Bytes(members, "siteone.HTM1"),
              "<input value=\"********\"> pw=******** user=******** common=******** "
              "smtp=******** pin=abc");
    EXPECT_EQ(Bytes(members, "ErrorReport.txt"), text);
}

// A page is the site's name, ".htm" and the page number, as the run writes them; the name
// compares as site names do.
TEST(ErrorReportArchive, MatchesPagesByTheSiteNameAndThePageNumber) {
    const struct {
        const char* File;
        const char* Site;
        bool Page;
    } cases[] = {
        {"SiteOne.htm0", "SiteOne", true},
        {"SITEONE.HTM12", "siteone", true},
        {"БЕТА.htm1", "Бета", true},
        {"SITEONE.txt", "siteone", false},
        {"SiteOneX.htm0", "SiteOne", false},
        {"SiteOne.", "SiteOne", false},
        {"SiteOne.htm", "SiteOne", false},
        {"SiteOne.htm1x", "SiteOne", false},
        {"SiteOne.htm01", "SiteOne", false},  // page 1 of "SiteOne.htm0"
        {"SiteOne", "SiteOne", false},
        {"xSiteOne.htm0", "SiteOne", false},
        {".htm0", "", false},
        {"a.b.htm3", "a.b", true},
        {"Beta.x.htm0", "Beta", false},
        {"Beta.x.htm0", "Beta.x", true},
        {"Beta.htm0", "Beta.x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::IsSitePage(c.File, c.Site), c.Page) << c.File << " / " << c.Site;
}

// A failed site "Beta" carries its own pages into the report, never those of "Beta.x".
TEST(ErrorReportArchive, ASiteTakesOnlyItsOwnPages) {
    ReportFixture f;
    for (const char* page : {"Beta.htm0", "Beta.htm1", "Beta.x.htm0", "Beta.x.htm1"})
        support::WriteFile(f.run / page, std::string("page ") + page);
    engine::ErrorReportInput in = f.Input();
    in.Rows = {{"Beta", "", "Unknown", "Unknown", "Unknown"}};
    const std::string text = engine::ErrorReportText(engine::ReportedRows(in.Rows));
    EXPECT_EQ(Names(engine::ErrorReportMembers(in, text)),
              (std::vector<std::string>{"product.dat", "URLS.dat", "Beta.htm0", "Beta.htm1",
                                        "ErrorReport.txt"}));
}

TEST(ErrorReportArchive, KeepsNoPagesWhenEveryRowIsAlreadyListed) {
    ReportFixture f;
    engine::ErrorReportInput in = f.Input();
    in.Rows = {{"SiteOne", "", "x", "Latest version is already listed.", "None"}};
    const std::string text = engine::ErrorReportText(engine::ReportedRows(in.Rows));
    EXPECT_EQ(text, "");
    EXPECT_EQ(Names(engine::ErrorReportMembers(in, text)),
              (std::vector<std::string>{"product.dat", "URLS.dat", "ErrorReport.txt"}));
}

TEST(MaskSecrets, MasksLongerSecretsFirstAndLeavesShortOnes) {
    std::string text = "alpha alphabet abc alpha%21 al";
    engine::MaskSecrets(text, {"alpha", "alphabet", "abc", "alpha!", "al"});
    EXPECT_EQ(text, "******** ******** abc ******** al");
}

TEST(Base64Lines, BreaksAfterEvery76Characters) {
    EXPECT_EQ(engine::Base64Lines(""), "");
    EXPECT_EQ(engine::Base64Lines("M"), "TQ==");
    EXPECT_EQ(engine::Base64Lines("Ma"), "TWE=");
    EXPECT_EQ(engine::Base64Lines("Man"), "TWFu");
    const std::string encoded = engine::Base64Lines(std::string(57 * 2 + 1, '\xff'));
    const platform::Lines lines = platform::SplitLines(encoded);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(76, '/'));
    EXPECT_EQ(lines[1], std::string(76, '/'));
    EXPECT_EQ(lines[2], "/w==");
    EXPECT_EQ(encoded.find("\r\n"), 76u);
}

TEST(ErrorReportBody, EncodesEveryFieldOnce) {
    ReportFixture f;
    engine::ErrorReportInput in = f.Input();
    in.Contact_First_Name = "Ann & Bo";
    in.Contact_Last_Name = "";
    const std::string archive = std::string("\xfb\xff\xfe", 3) + std::string(60, 'a');
    const std::string base64 = engine::Base64Lines(archive);
    EXPECT_EQ(engine::ErrorReportMessage(in, archive),
              "User Name: Ann & Bo\nProduct Name: Alpha\nDate: 05.03.2005\n\n" + base64);
    EXPECT_EQ(engine::ErrorReportBody(in, archive),
              "From=support@maker.example&To=me@xco.example&FromName=Ann+%26+Bo"
              "&Subject=Error+Report&Message=User+Name%3A+Ann+%26+Bo%0AProduct+Name%3A+Alpha%0A"
              "Date%3A+05.03.2005%0A%0A" +
                  platform::UrlEncode(base64, false));
    EXPECT_NE(platform::UrlEncode(base64, false).find("%2B%2F%2F%2B"), std::string::npos);
    EXPECT_EQ(engine::ReportSenderName("Ann", "Lee"), "Ann Lee");
}

// The report posted to a gateway on loopback: what it answers decides the result, and the
// temporary files are gone whatever happens.
struct Sending : ::testing::Test {
    ReportFixture f;
    support::HttpTestServer server;
    RecordingView view;

    engine::ErrorReportResult Send(engine::ErrorReportInput in) {
        engine::TErrorSender sender(std::move(in), view);
        return sender.Execute();
    }
    bool TempEmpty() const { return fs::is_empty(f.temp); }
};

TEST_F(Sending, AGatewayReplyWithABodyIsSent) {
    server.On("/cgi-bin/mail.cgi", support::ScriptedReply::Text("Mail sent\r\nthanks"));
    engine::ErrorReportInput in = f.Input();
    in.GatewayHost = server.HostPort();
    const engine::ErrorReportResult r = Send(in);
    EXPECT_TRUE(r.Sent) << r.Error;
    EXPECT_EQ(r.FirstLine, "Mail sent");
    EXPECT_TRUE(TempEmpty());

    ASSERT_EQ(server.RequestCount(), 1u);
    const support::RecordedRequest req = server.Requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.Header("Referer"), server.Url("/sendmail.htm"));
    const std::string head = "Message=";
    const std::size_t at = req.body.find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(
        req.body.substr(0, at),
        "From=support@maker.example&To=me@xco.example&FromName=Ann+Lee&Subject=Error+Report&");
    // The archive comes through URL-decoded once and Base64-decoded.
    const std::string message = FormDecode(req.body.substr(at + head.size()));
    const std::size_t blank = message.find("\n\n");
    ASSERT_NE(blank, std::string::npos);
    EXPECT_EQ(message.substr(0, blank),
              "User Name: Ann Lee\nProduct Name: Alpha\nDate: 05.03.2005");
    support::WriteFile(f.folder.path() / "got.zip", Base64Decode(message.substr(blank + 2)));
    platform::zip::ZipReader zip(f.folder.path() / "got.zip");
    std::vector<std::string> names;
    for (std::int64_t i = 0; i < zip.EntryCount(); ++i)
        names.push_back(zip.EntryName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"product.dat", "URLS.dat", "SiteOne.htm0",
                                               "siteone.HTM1", "ErrorReport.txt"}));
    const auto page = zip.ReadEntry(zip.FindEntryIgnoringCase("siteone.htm1"));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->find(kSitePassword), std::string::npos);
    EXPECT_EQ(view.statuses, std::vector<std::string>{"Sending report..."});
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back(), 100);
    EXPECT_TRUE(std::all_of(view.progress.begin(), view.progress.end(),
                            [](int p) { return p >= 0 && p <= 100; }));
}

TEST_F(Sending, ErrorsRefusalsAndEmptyRepliesAreFailures) {
    const struct {
        const char* Name;
        int Status;
        const char* Body;
    } cases[] = {{"server error", 500, "Internal error"}, {"empty 200", 200, ""}};
    for (const auto& c : cases) {
        server.On("/cgi-bin/mail.cgi", support::ScriptedReply::Text(c.Body, c.Status));
        engine::ErrorReportInput in = f.Input();
        in.GatewayHost = server.HostPort();
        EXPECT_FALSE(Send(in).Sent) << c.Name;
        EXPECT_TRUE(TempEmpty()) << c.Name;
    }

    // A gateway that takes the report and then says nothing ends by the stall rule.
    support::ScriptedReply silent;
    silent.neverAnswer = true;
    server.On("/cgi-bin/mail.cgi", silent);
    engine::ErrorReportInput dead = f.Input();
    dead.GatewayHost = server.HostPort();
    dead.HTTPExpire = 1;
    const engine::ErrorReportResult stalled = Send(dead);
    EXPECT_FALSE(stalled.Sent);
    EXPECT_EQ(stalled.Error, "The transfer stalled");
    EXPECT_TRUE(TempEmpty());

    engine::ErrorReportInput refused = f.Input();
    refused.GatewayHost = "127.0.0.1:" + std::to_string(support::ClosedPort());
    EXPECT_FALSE(Send(refused).Sent);
    EXPECT_TRUE(TempEmpty());
}

TEST_F(Sending, NoGatewayFailsAtOnceAndABrokenProductFolderLeavesNothing) {
    engine::ErrorReportInput none = f.Input();
    none.GatewayHost = "";
    const engine::ErrorReportResult r = Send(none);
    EXPECT_FALSE(r.Sent);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_EQ(server.RequestCount(), 0u);

    // A temporary folder that cannot take the files ends the report before anything is posted.
    server.On("/cgi-bin/mail.cgi", support::ScriptedReply::Text("ok"));
    engine::ErrorReportInput broken = f.Input();
    broken.GatewayHost = server.HostPort();
    broken.TempFolder = f.folder.path() / "no-such-temp";
    EXPECT_FALSE(Send(broken).Sent);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_TRUE(TempEmpty());
}

}  // namespace
