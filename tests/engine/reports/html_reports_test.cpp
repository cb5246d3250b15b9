#include "engine/reports/html_reports.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace {

using engine::ReportSite;

platform::DateTime At(int y, int m, int d, int hh, int mm, int ss) {
    return platform::EncodeDate(y, m, d) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

std::string Golden(const char* name) {
    return platform::ReadFileOrThrow(std::string(TARVOLEN_TEST_DATA) + "/reports/" + name);
}

engine::SubmissionReportInput FourSites() {
    engine::SubmissionReportInput in;
    in.Program_Name = "Alpha";
    in.Program_Version = "2.1";
    in.EditorProgramName =
        "Alpha \xC3\x9C"
        "ber";  // "Über"
    in.EditorVersion = "2.1b";
    in.SitesSubmitted = "4";
    in.Percentage = "75%";
    in.SuccessfulSubmissions = "3";
    in.FailedSubmissions = "1";
    in.SubmissionTime = "00:05:07";
    in.EmailsSent = "2";
    in.HttpRequests = "17";
    in.FtpRequests = "0";
    in.HTTPBytesSent = "12345";
    in.HTTPBytesReceived = "67890";
    in.Successful = {
        {"SiteOne", "http://siteone.example/", "Utilities & Tools",
         "New program information was submitted. \xE6\x97\xA5"},  // a CJK character
        {"Bad<script>alert(1)</script>", "javascript:alert(1)", "-",
         "Login page loaded successfully. \"x\" < y"},
    };
    in.Failed = {{"SiteThree", "https://three.example/a?b=1&c=\"2\"", "Games",
                  "Failed to submit program information. "}};
    in.Skipped = {{"\xD0\xA1\xD0\xB0\xD0\xB9\xD1\x82", "HTTP://four.example", "Games",
                   "Latest version was found."}};  // "Сайт"
    in.Now = At(2005, 3, 5, 14, 7, 9);
    return in;
}

TEST(SubmissionReport, MatchesTheLaidOutFileByteForByte) {
    EXPECT_EQ(engine::ReportBytes(engine::SubmissionReportLines(FourSites())),
              Golden("submission.html"));
}

TEST(ErrorReportHtml, MatchesTheLaidOutFileByteForByte) {
    engine::ErrorReportHtmlInput in;
    in.Program_Name = "Alpha & Co";
    in.Program_Version = "2.1";
    in.EditorProgramName = "Alpha";
    in.EditorVersion = "2.1";
    in.Rows = {
        {"SiteOne", "http://siteone.example/", "Error creating new account",
         "Author account with current e-mail already exists.",
         "Retrieve account login information and resubmit"},
        {"Site\"Two", "ftp://two.example", "HTTP request timed out", "Server said <b>500</b>",
         "Try to resubmit later"},
    };
    in.Now = At(2026, 12, 31, 9, 0, 0);
    EXPECT_EQ(engine::ReportBytes(engine::ErrorReportLines(in)), Golden("errors.html"));
}

// The totals end the file when no list has rows; a list without rows gives no section.
TEST(SubmissionReport, WritesOnlyTheSectionsThatHaveRows) {
    engine::SubmissionReportInput in = FourSites();
    in.Failed.clear();
    in.Skipped.clear();
    const platform::Lines some = engine::SubmissionReportLines(in);
    auto count = [&some](const std::string& text) {
        return std::count_if(some.begin(), some.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(count(">SUCCESSFUL<"), 1);
    EXPECT_EQ(count(">FAILED<"), 0);
    EXPECT_EQ(count(">SKIPPED<"), 0);
    EXPECT_EQ(count("Category: "), 1);  // the site of category "-" has none

    in.Successful.clear();
    const platform::Lines none = engine::SubmissionReportLines(in);
    ASSERT_GE(none.size(), 4u);
    const platform::Lines tail(none.end() - 4, none.end());
    EXPECT_EQ(tail, (platform::Lines{"</table>", "    <br><br>", "    <br><br>",
                                     "    <Font size=2>Submission Report was created 05 Mar "
                                     "2005  14:07:09</Font>"}));
}

TEST(ReportFileName, ProposesProductVersionAndDateWithoutFolders) {
    const platform::DateTime day = platform::EncodeDate(2005, 3, 5);
    EXPECT_EQ(engine::SubmissionReportFileName("Foo", "1.0", day), "Foo_1.0_05-Mar-2005.html");
    EXPECT_EQ(engine::ErrorReportFileName("Foo", "1.0", day), "Foo_1.0_errors_05-Mar-2005.html");
    EXPECT_EQ(
        engine::SubmissionReportFileName("../a\\b/c", "1/2", platform::EncodeDate(2026, 12, 1)),
        ".._a_b_c_1_2_01-Dec-2026.html");
}

TEST(SaveReport, ReplacesTheFileAndReportsAFailure) {
    support::TempFolder folder;
    const auto path = folder.path() / "r.html";
    support::WriteFile(path, "old");
    engine::SaveReport(path, {"a", "b"});
    EXPECT_EQ(platform::ReadFileOrThrow(path), "a\r\nb\r\n");
    EXPECT_THROW(engine::SaveReport(folder.path() / "missing" / "r.html", {"a"}),
                 platform::IoError);
}

}  // namespace
