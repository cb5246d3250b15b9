#include <gtest/gtest.h>

#include "engine/wizard/error_analysis.h"
#include "engine/wizard/wizard_results.h"
#include "platform/files/io_error.h"
#include "sitedb/site_database.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"
#include "tools/lib/site_db_builder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(GetErrorDetails, ProblemReasonAndSolutionFromTheStepTitle) {
    const char* kUnknown = "Unknown";
    const struct {
        const char* kind;
        const char* title;
        const char* problem;
        const char* reason;
        const char* solution;
    } cases[] = {
        {"LOGINPASSWORD", "Creating account", "Error creating new account",
         "Author account with current login already exists.",
         "Retrieve account login information and resubmit"},
        {"MAILPASSWORD", "Creating account", "Error creating new account",
         "Author account with current e-mail already exists.",
         "Retrieve account login information and resubmit"},
        {"loginpassword", "creating account", "Error creating new account",
         "Author account with current e-mail already exists.",
         "Retrieve account login information and resubmit"},
        {"PASSWORD", "Submitting new program information", "Error submitting new program", kUnknown,
         kUnknown},
        {"", "Entering login information", "Error entering login information",
         "Login and/or password is incorrect",
         "Enter correct login and password. Request them if login information is lost"},
        {"", "SENDING e-MAIL", "Error sending E-Mail submission",
         "SMTP server settings are incorrect or server is down",
         "Reconfigure SMTP server settings"},
        {"", "Uploading PAD file", "Error submitting PAD file",
         "PAD file already exists in database or incorrect", "Check PAD file for errors"},
        {"", "looking for older version", "Error while searching for older version", kUnknown,
         kUnknown},
        {"", "Something else", kUnknown, kUnknown, kUnknown},
    };
    for (const auto& c : cases) {
        std::string problem, reason, solution;
        GetErrorDetails(c.kind, c.title, problem, reason, solution);
        EXPECT_EQ(problem, c.problem) << c.title;
        EXPECT_EQ(reason, c.reason) << c.title;
        EXPECT_EQ(solution, c.solution) << c.title;
    }

    // Texts no row sets keep what they held.
    std::string problem = "Kept", reason = "Why", solution = "Fix";
    GetErrorDetails("", "Nothing matches", problem, reason, solution);
    EXPECT_EQ(problem + reason + solution, "KeptWhyFix");
}

constexpr const char* kKey = "K3yK3yK3yK3yK3y1";
constexpr const char* kDefaultKey = "big sun";

// Step 4 gives the reason by the site's own account kind, not by its Accounts row.
TEST(SiteAccountKind, StepFourReadsTheSitesPasswordType) {
    support::TempFolder home;
    sitedb::SiteDatabase db({home.path(), home.path() / "Temp12345", kKey, kDefaultKey});
    sitedb::SiteTable table(2);
    table[0].SiteName = "Login Site";
    table[0].PasswordType = "LOGINPASSWORD";
    table[1].SiteName = "Mail Site";
    table[1].PasswordType = "MAILPASSWORD";
    db.SetTable(table);
    const struct {
        const char* site;
        const char* reason;
    } cases[] = {
        {"Login Site", "Author account with current login already exists."},
        {"Mail Site", "Author account with current e-mail already exists."},
        {"Not In Table", "Author account with current e-mail already exists."},
    };
    std::vector<StepEntry> entries;
    for (const auto& c : cases)
        entries.push_back({c.site, "Creating new account", "Failed"});
    ErrorListSources sources;
    sources.AccountKind = [&db](const std::string& site) { return SiteAccountKind(db, site); };
    const std::vector<ErrorListRow> rows = BuildErrorList(entries, {}, sources);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Reason, cases[i].reason) << cases[i].site;
}

class ErrorFilesTest : public ::testing::Test {
  protected:
    ErrorFilesTest() : db_({home_.path(), home_.path() / "Temp12345", kKey, kDefaultKey}) {
        inputs_.AppFolder = home_.path();
        inputs_.ProgramName = "Note.Pad";
        inputs_.Clock = &clock_;
    }

    fs::path RunFolder(int daysAgo) {
        const fs::path folder = RunFolderPath(home_.path(), "Note.Pad", today_ - daysAgo);
        fs::create_directories(folder);
        return folder;
    }
    void AddSite(const std::string& name, const std::string& err) {
        support::WriteFile(home_.path() / "Sites" / "sites.dat",
                           "<SITE>\r\n<SITENAME>" + name + "</SITENAME>\r\n</SITE>\r\n");
        tools::PlainBlocks blocks{{"sub", "a\r\nb\r\nc\r\nHTTP"}};
        if (!err.empty())
            blocks["err"] = err;
        tools::WriteSiteArchive(home_.path() / "Sites", name, blocks, kKey, kDefaultKey);
        db_.LoadSites();
        db_.LoadCurrentSite(name);
    }
    bool Lookup(const std::string& site) {
        return GetErrorFromFile(db_, inputs_, sessionDate_, site, reason_, solution_);
    }

    support::TempFolder home_;
    sitedb::SiteDatabase db_;
    platform::DateTime today_ = platform::EncodeDate(2026, 3, 2);
    support::FixedClock clock_{today_ + 0.75};
    ErrorFileInputs inputs_;
    platform::DateTime sessionDate_ = 0;
    std::string reason_ = "reason", solution_ = "solution";
};

TEST_F(ErrorFilesTest, RunFolderNameIsTheSafeNameAndTheDate) {
    EXPECT_EQ(RunFolderName("Note.Pad", today_), "NotePad_02-03-2026");
    EXPECT_EQ(RunFolderPath(home_.path(), "Note.Pad", today_),
              home_.path() / "Submits" / "NotePad_02-03-2026");
}

TEST_F(ErrorFilesTest, GetNowDateFindsTheNewestRunWithinThirtyDays) {
    EXPECT_EQ(GetNowDate(home_.path(), "Note.Pad", clock_), today_);  // none at all

    RunFolder(31);
    EXPECT_EQ(GetNowDate(home_.path(), "Note.Pad", clock_), today_);
    RunFolder(30);
    RunFolder(12);
    EXPECT_EQ(GetNowDate(home_.path(), "Note.Pad", clock_), today_ - 12);
    // Across the month end, and a folder spelt in another case still counts.
    fs::create_directories(home_.path() / "Submits" / "NOTEPAD_28-02-2026");
    EXPECT_EQ(GetNowDate(home_.path(), "Note.Pad", clock_), today_ - 2);
    // Another product's folder does not.
    fs::create_directories(home_.path() / "Submits" / "Other_02-03-2026");
    EXPECT_EQ(GetNowDate(home_.path(), "Note.Pad", clock_), today_ - 2);
}

const char* const kErr =
    "Already listed\r\nDuplicate entry\r\nUpdate instead\r\n"
    "bad login\r\nWrong login\r\nCheck login\r\n"
    "Server\r\nnever used";  // the seventh line and its partner make no entry

TEST_F(ErrorFilesTest, PatternsMatchTheLastPageTheSiteEndedOn) {
    AddSite("Site.com", kErr);
    const fs::path run = RunFolder(3);
    support::WriteFile(run / "Site.com.htm2", "<p>Bad\r\nlogin</p>");
    support::WriteFile(run / "Site.com.htm5", "Server is ALREADY\nlisted");

    // Older folders keep no last page: the highest numbered one is read.
    EXPECT_TRUE(Lookup("Site.com"));
    EXPECT_EQ(sessionDate_, today_ - 3);
    EXPECT_EQ(reason_, "Duplicate entry");
    EXPECT_EQ(solution_, "Update instead");

    // The page the site really ended on wins over a higher number left from before.
    inputs_.LastPages["Site.com"] = "Site.com.htm2";
    EXPECT_TRUE(Lookup("Site.com"));
    EXPECT_EQ(reason_, "Wrong login");

    // A kept name that is not one of the site's pages is not read.
    inputs_.LastPages["Site.com"] = "../../secret.htm1";
    EXPECT_TRUE(Lookup("Site.com"));
    EXPECT_EQ(reason_, "Duplicate entry");
}

TEST_F(ErrorFilesTest, NoMatchNoPagesOrNoPatternsKeepTheTexts) {
    AddSite("Site", kErr);
    sessionDate_ = today_;
    const fs::path run = RunFolder(0);
    EXPECT_FALSE(Lookup("Site"));                              // no page at all
    support::WriteFile(run / "Site.htm31", "Already listed");  // never looked at
    EXPECT_FALSE(Lookup("Site"));
    support::WriteFile(run / "Site.htm0", "nothing to see; Server never used");
    EXPECT_FALSE(Lookup("Site"));
    EXPECT_FALSE(Lookup("Not in the table"));
    EXPECT_EQ(reason_ + "/" + solution_, "reason/solution");

    AddSite("Plain", "");
    support::WriteFile(run / "Plain.htm1", "Already listed");
    EXPECT_FALSE(Lookup("Plain"));
}

TEST_F(ErrorFilesTest, AnUnreadablePageRaises) {
    AddSite("Site", kErr);
    sessionDate_ = today_;
    fs::create_directories(RunFolder(0) / "Site.htm4");  // a folder where the page should be
    EXPECT_THROW(Lookup("Site"), platform::IoError);
}

}  // namespace
}  // namespace engine
