#include "app/submit_reports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_state.h"
#include "sitedb/site_database.h"
#include "support/temp_folder.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

struct ReportState {
    support::TempFolder home;
    app::MainState state{home.path()};

    ReportState() {
        state.SessionTempDir = home.path() / "Temp00001";
        state.Sites = std::make_unique<sitedb::SiteDatabase>(
            sitedb::SiteDatabaseConfig{home.path(), state.SessionTempDir});
        sitedb::SiteTable table(1);
        table[0].SiteName = "Alpha";
        table[0].URL = "http://alpha.example/";
        table[0].Category = "Utilities";
        state.Sites->SetTable(table);
    }
};

TEST(SubmitReports, StepFiveValuesAndSiteRecordsFillTheSubmissionReport) {
    ReportState f;
    engine::SubmissionHistory history;
    history.Successful = {{"Alpha", "Submitted"}, {"Gone", "Submitted"}};
    history.Failed = {{"Alpha", "Refused"}};
    history.Totals.HTTPBytesSent = 5'000'000'000;
    history.Totals.HTTPBytesReceived = 12;
    history.Values = {"3", "2", "1", "00:01:05", "67%", "4", "9", "12 / 5000000000", "0 / 0", "7"};

    const engine::SubmissionReportInput in =
        app::SubmissionReportFrom(history, f.state, {"Editor Name", "1.2"});
    EXPECT_EQ(in.EditorProgramName, "Editor Name");
    EXPECT_EQ(in.EditorVersion, "1.2");
    EXPECT_EQ(in.SitesSubmitted, "3");
    EXPECT_EQ(in.SuccessfulSubmissions, "2");
    EXPECT_EQ(in.FailedSubmissions, "1");
    EXPECT_EQ(in.SubmissionTime, "00:01:05");
    EXPECT_EQ(in.Percentage, "67%");
    EXPECT_EQ(in.EmailsSent, "4");
    EXPECT_EQ(in.HttpRequests, "9");
    EXPECT_EQ(in.FtpRequests, "7");
    EXPECT_EQ(in.HTTPBytesSent, "5000000000");
    EXPECT_EQ(in.HTTPBytesReceived, "12");
    ASSERT_EQ(in.Successful.size(), 2u);
    EXPECT_EQ(in.Successful[0].Url, "http://alpha.example/");
    EXPECT_EQ(in.Successful[0].Category, "Utilities");
    // A site no longer in the table: no address, no category.
    EXPECT_EQ(in.Successful[1].Url, "");
    EXPECT_EQ(in.Successful[1].Category, "-");
    EXPECT_EQ(in.Failed[0].Text, "Refused");
}

TEST(SubmitReports, ErrorListRowsGetTheSiteAddress) {
    ReportState f;
    const engine::ErrorReportHtmlInput in = app::ErrorReportHtmlFrom(
        {{"Alpha", "P", "R", "S"}, {"Gone", "P2", "R2", "S2"}}, f.state, {});
    ASSERT_EQ(in.Rows.size(), 2u);
    EXPECT_EQ(in.Rows[0].Url, "http://alpha.example/");
    EXPECT_EQ(in.Rows[0].Solution, "S");
    EXPECT_EQ(in.Rows[1].Url, "");
}

TEST(SubmitReports, ErrorReportCarriesEveryPasswordAsASecretAndTheProxyLoginOnlyWhenAsked) {
    ReportState f;
    app::Settings& s = f.state.Settings.Values;
    s.SMTPPassword = "smtp-secret";
    s.ProxyServer = "proxy.local";
    s.ProxyPort = "8080";
    s.ProxyUser = "puser";
    s.ProxyPassword = "proxy-secret";
    s.FTPProxyPassword = "ftp-proxy-secret";
    s.UploadFTPPassword = "upload-secret";
    f.state.Install.UpdatePassword = "update-secret";
    f.state.Install.MailGatewayHost = "gateway.local";
    f.state.Install.SupportAddress = "support@maker.example";
    f.state.Accounts.CommonPassword = "account-secret";

    engine::ErrorReportInput in = app::ErrorReportFrom({{"Alpha", "P", "R", "S"}}, f.state, 0);
    for (const char* secret : {"smtp-secret", "proxy-secret", "ftp-proxy-secret", "upload-secret",
                               "update-secret", "account-secret"})
        EXPECT_THAT(in.Secrets, Contains(std::string(secret)));
    EXPECT_EQ(in.GatewayHost, "gateway.local");
    EXPECT_EQ(in.ReportAddress, "support@maker.example");
    EXPECT_EQ(in.TempFolder, f.state.SessionTempDir);
    EXPECT_EQ(in.Proxy.host, "proxy.local");
    EXPECT_EQ(in.Proxy.port, 8080);
    EXPECT_EQ(in.Proxy.user, "");
    EXPECT_EQ(in.Proxy.password, "");

    s.ProxyAuth = true;
    in = app::ErrorReportFrom({}, f.state, 0);
    EXPECT_EQ(in.Proxy.user, "puser");
    EXPECT_EQ(in.Proxy.password, "proxy-secret");
}

}  // namespace
