#include "engine/wizard/wizard_results.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engine {

void PrintTo(const SiteHistory& h, std::ostream* os) {
    *os << h.Site << ": " << h.Text;
}
void PrintTo(const ErrorListRow& r, std::ostream* os) {
    *os << r.Site << " | " << r.Problem << " | " << r.Reason << " | " << r.Solution;
}

namespace {

using Entries = std::vector<StepEntry>;

TEST(WizardResults, StepRowsAreReadOldestFirstStep1BeforeStep3) {
    const std::vector<StepRow> step1 = {{"t2", "B", "Submitting new", "Failed"},
                                        {"t1", "A", "Loading login", "Done"}};
    const std::vector<StepRow> step3 = {{"t4", "B", "Submitting new", "Done"},
                                        {"t3", "C", "Entering login", "Done"}};
    const Entries expected = {{"A", "Loading login", "Done"},
                              {"B", "Submitting new", "Failed"},
                              {"C", "Entering login", "Done"},
                              {"B", "Submitting new", "Done"}};
    EXPECT_EQ(StepEntriesInRunOrder(step1, step3), expected);
}

TEST(WizardStep4, OneRowPerSiteByItsLastResult) {
    const Entries entries = {
        {"Fixed", "Submitting new", "Failed"},  // failed in step 1 ...
        {"Slow", "Submitting new", "Timeout"},
        {"Quit", "Loading login", "Abort"},
        {"Listed", "Looking for older", "Exists"},
        {"Refused", "Submitting new program", "Failed"},
        {"Broken", "Loading submission page", "Error"},
        {"Waiting", "Creating new account", "Pending"},
        {"Sent", "Submitting new program", "Check"},  // its form may have reached the site
        {"Mailer", "Sending E-mail submission", "Error"},
        {"Fixed", "Submitting new", "Done"},  // ... and succeeded in step 3: no row
        {"Refused", "Submitting new program", "Failed"},
    };
    const std::vector<std::string> httpErrors = {"Broken",        "first error", "Broken",
                                                 "404 Not Found", "Other",       "x"};
    std::vector<std::string> loaded;
    ErrorListSources sources;
    sources.LoadSite = [&](const std::string& site) { loaded.push_back(site); };
    sources.AccountKind = [](const std::string&) { return std::string("LOGIN"); };
    sources.ErrorFromFile = [](const std::string& site, std::string& reason,
                               std::string& solution) {
        if (site == "Mailer")
            throw std::runtime_error("page unreadable");
        if (site != "Refused")
            return false;
        reason = "Program already submitted today";
        solution = "";
        return true;
    };
    const std::vector<ErrorListRow> rows = BuildErrorList(entries, httpErrors, sources);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (ErrorListRow{"Slow", "HTTP request timed out",
                                     "HOST is unreachable. Possibly site is down.",
                                     "Try to resubmit later"}));
    EXPECT_EQ(rows[1], (ErrorListRow{"Quit", "User Abort", "User Abort", "None"}));
    EXPECT_EQ(rows[2], (ErrorListRow{"Listed", "Latest version is already listed.",
                                     "Latest version is already listed.", "None"}));
    // A plain failure: the error details, then the reply page's reason; "" becomes "Unknown".
    EXPECT_EQ(rows[3].Site, "Refused");
    EXPECT_EQ(rows[3].Reason, "Program already submitted today");
    EXPECT_EQ(rows[3].Solution, "Unknown");
    EXPECT_FALSE(rows[3].Problem.empty());
    // An HTTP error: the last pair of the site wins.
    EXPECT_EQ(rows[4].Site, "Broken");
    EXPECT_EQ(rows[4].Reason, "404 Not Found");
    EXPECT_EQ(rows[4].Solution, "Update Site Database and try again later");
    // An e-mail step's error goes by the error details; a failing page read is ignored.
    EXPECT_EQ(rows[5].Site, "Mailer");
    for (const ErrorListRow& row : rows)
        for (const std::string* cell : {&row.Problem, &row.Reason, &row.Solution})
            EXPECT_FALSE(cell->empty()) << row.Site;
    EXPECT_EQ(loaded,
              (std::vector<std::string>{"Slow", "Quit", "Listed", "Refused", "Broken", "Mailer"}));
}

// An e-mail that could not go out at all (no server, no gateway, the gateway unreachable)
// names its reason; one the gateway refused keeps the error details.
TEST(WizardStep4, AnEmailStepsOwnReason) {
    const Entries entries = {{"No Way", "Sending E-mail submission", "Error"},
                             {"Unreachable", "Sending E-mail submission", "Error"},
                             {"Refused", "Sending E-mail submission", "Failed"}};
    const std::vector<std::string> httpErrors = {"No Way", "Error sending e-mail.", "Unreachable",
                                                 "Couldn't connect to server"};
    const auto rows = BuildErrorList(entries, httpErrors, {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (ErrorListRow{"No Way", "Error sending E-Mail submission",
                                     "Error sending e-mail.", "Reconfigure SMTP server settings"}));
    EXPECT_EQ(rows[1].Reason, "Couldn't connect to server");
    EXPECT_EQ(rows[2].Reason, "SMTP server settings are incorrect or server is down");
}

TEST(WizardStep4, HttpErrorWithoutPairsIsUnknown) {
    const auto rows = BuildErrorList({{"X", "Submitting new", "Error"}}, {}, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (ErrorListRow{"X", "Unknown", "Unknown", "Unknown"}));
}

TEST(WizardStep5, HistorySentencesKeepTheLastStepOfEachKind) {
    struct Case {
        const char* Name;
        Entries Steps;
        std::string Text;
    };
    const Case cases[] = {
        {"mail update after failed submission",
         {{"S", "Sending E-mail submission", "Failed"}, {"S", "Sending E-mail update", "Done"}},
         "E-Mail update was sent. "},
        {"unknown title then a sentence",
         {{"S", "Uploading screenshot", "Done"}, {"S", "Submitting new program", "Done"}},
         "Uploading screenshot - DoneNew program information was submitted. "},
        {"login sentences carry the login",
         {{"S", "Creating new account", "Done"}, {"S", "Entering login", "Failed"}},
         "New author account was created with login: me. Failed to login to author account "
         "with login: me. "},
        {"search outcomes",
         {{"S", "Looking for older version", "Timeout"}},
         "Error has occured during search process. "},
        {"search not found",
         {{"S", "Looking for older version", "Failed"}},
         "Older version was not found on site. "},
        {"loading search says nothing", {{"S", "Loading search page", "Done"}}, ""},
        {"repeated login page: last one only",
         {{"S", "Loading login page", "Failed"}, {"S", "Loading login page", "Done"}},
         "Login page loaded successfully. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SiteHistoryText(c.Steps, "me"), c.Text);
    }
}

TEST(WizardStep5, SitesSortedByLastResultWithRecomputedTotals) {
    const Entries entries = {
        {"Fixed", "Submitting new program", "Failed"},
        {"Listed", "Looking for older version", "Exists"},
        {"Gone", "Submitting new program", "Timeout"},
        {"Quit", "Loading login page", "Abort"},
        {"Good", "Submitting new program", "Done"},
        {"Fixed", "Submitting new program", "Done"},
        {"Sent", "Submitting new program", "Check"},
        {"Wait", "Creating new account", "Pending"},
        {"Blank", "Uploading the file", " "},
    };
    SubmissionTotals totals;
    totals.SitesProcessed = 99;
    totals.ElapsedSeconds = 3725;
    totals.EmailsSent = 2;
    totals.HTTPRequests = 14;
    totals.HTTPBytesSent = 5'000'000'000LL;  // more than 32 bits hold
    totals.HTTPBytesReceived = 123;
    const SubmissionHistory h = BuildSubmissionHistory(
        entries, totals, [](const std::string& site) { return site + "-login"; });
    EXPECT_EQ(h.Successful,
              (std::vector<SiteHistory>{{"Fixed", "New program information was submitted. "},
                                        {"Good", "New program information was submitted. "}}));
    // A site whose last row holds no word is no success.
    EXPECT_EQ(h.Failed,
              (std::vector<SiteHistory>{{"Gone", "Failed to submit program information. "},
                                        {"Blank", SiteHistoryText({entries.back()}, "")}}));
    // A pending site is not a success, and one the user skipped is not counted as one; nor
    // is one whose form may have reached the site before the run stopped.
    EXPECT_EQ(h.Skipped, (std::vector<SiteHistory>{{"Listed", "Latest version was found."},
                                                   {"Quit", "Site skipped by user."},
                                                   {"Sent", kSkippedFormMayHaveReached},
                                                   {"Wait", kSkippedAwaitingActivation}}));
    EXPECT_EQ(h.Totals.SitesProcessed, 8);
    EXPECT_EQ(h.Totals.SuccessfulCount, 3);
    EXPECT_EQ(h.Values, (std::vector<std::string>{"8", "3", "2", "01:02:05", "38%", "2", "14",
                                                  "123 / 5000000000", "0 / 0", "0"}));
}

TEST(WizardStep5, EmptyRunAndRoundingAndTime) {
    const SubmissionHistory h = BuildSubmissionHistory({}, {}, {});
    EXPECT_EQ(h.Values[0], "0");
    EXPECT_EQ(h.Values[4], "0%");
    EXPECT_EQ(PercentageText(1, 8), "12%");  // 12.5 to the even neighbour
    EXPECT_EQ(PercentageText(3, 8), "38%");  // 37.5 to the even neighbour
    EXPECT_EQ(PercentageText(1, 3), "33%");
    EXPECT_EQ(PercentageText(2, 3), "67%");
    EXPECT_EQ(ElapsedText(0), "00:00:00");
    EXPECT_EQ(ElapsedText(307), "00:05:07");
    EXPECT_EQ(ElapsedText(360000 + 61), "100:01:01");
}

}  // namespace
}  // namespace engine
