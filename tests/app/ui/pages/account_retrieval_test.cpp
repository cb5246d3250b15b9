// The Accounts page driving a real retrieval worker against a local server.
#include "app/ui/pages/account_retrieval.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/ui/ui_test_support.h"
#include "engine/run_start.h"
#include "sitedb/site_accounts.h"
#include "sitedb/site_database.h"
#include "sitedb/ui/accounts_page.h"
#include "support/fixed_clock.h"
#include "support/http_test_server.h"
#include "tools/lib/site_db_builder.h"

namespace {

using support::ScriptedReply;

// The same two keys go to WriteSiteArchive and to the SiteDatabase below, so the database reads
// the archive written with them.
constexpr const char* kKey = "K3yK3yK3yK3yK3y1";
constexpr const char* kDefaultKey = "big sun";

// A page host that counts saves, records the running flag and forwards start and stop to the
// retrieval under test; the other callbacks do nothing.
struct Host : sitedb::ui::IAccountsPageHost {
    void SaveChanges() override { ++Saves; }
    void SaveProgramPasswords() override {}
    void SetSubmissionRunning(bool on) override { Running = on; }
    void ProgramNameFromEditor() override {}
    // Retrieval starts as null and must be set before the page asks for a start or stop; the
    // fixture sets it right after creating the worker.
    void StartRetrieval() override { Retrieval->Start(); }
    void StopRetrieval() override { Retrieval->Stop(); }
    bool SupportsRequest(const std::string&) override { return true; }
    void Proceed() override {}

    AccountRetrieval* Retrieval = nullptr;
    int Saves = 0;
    bool Running = false;
};

class AccountRetrievalTest : public ::testing::Test {
  protected:
    // Builds a one-site archive whose step targets the local server, loads it and its accounts,
    // creates the retrieval with a fixed clock and one editor email, and brings the page into
    // retrieval mode by the same button clicks a user would make.
    AccountRetrievalTest() {
        // The server's host and port are spliced into the step, so the worker's request goes to
        // the local test server.
        const std::string step =
            "-\r\n-\r\n-\r\nHTTP\r\n" + server_.HostPort() +
            "\r\n/forgot\r\nGET\r\nT\r\ne\r\n|RequestEmail|\r\n@\r\n-\r\n-2\r\n"
            "E\r\n-\r\n-\r\n-1\r\nsent\r\n-";
        tools::WriteSiteArchive(home_.path() / "Sites", "Lookup", {{"99", step}}, kKey,
                                kDefaultKey);
        support::WriteFile(home_.path() / "Sites" / "sites.dat",
                           "<SITE>\r\n<SITENAME>Lookup</SITENAME>\r\n<PASSWORD>LOGINPASSWORD"
                           "</PASSWORD>\r\n<REQUEST>YES</REQUEST>\r\n</SITE>\r\n");
        db_.LoadSites();
        sitedb::LoadPasswords(db_.Table(), accounts_);

        AccountRetrieval::Sources sources;
        sources.Clock = &clock_;
        // Each call builds fresh requester inputs over this fixture's database and folder, with
        // product variables prepared from an empty list and an HTTP expiry of 30.
        sources.Inputs = [this] {
            engine::RequesterInputs inputs;
            inputs.Sites = &db_;
            inputs.AppFolder = home_.path();
            engine::PrepareProductVariables(inputs.Values, inputs.Vars, {});
            inputs.HTTPExpire = 30;
            return inputs;
        };
        sources.Emails = [] {
            engine::RequestEmailSources emails;
            emails.EditorEmails = {"me@x.test"};
            return emails;
        };
        retrieval_ = std::make_unique<AccountRetrieval>(page_, db_, accounts_, sources);
        host_.Retrieval = retrieval_.get();
        // Messages go into a list instead of a message box, so tests can read them and no modal
        // dialog blocks.
        page_.ShowMessage = [this](QMessageBox::Icon, const QString& text) {
            messages_.push_back(text);
        };
        page_.show();
        page_.PagePasswordsShow();
        page_.Button16Click();
        page_.Button2Click();
    }

    // Normal mode means the page has left retrieval mode and Button16 is visible again.
    bool NormalMode() const { return !page_.InRetrievalMode() && page_.Button16->isVisible(); }

    // Members are built in declaration order: the application, then the server, folder and
    // database, then the page that uses the accounts and host; the retrieval is created last in
    // the constructor body.
    QApplication& app_ = App();
    support::HttpTestServer server_;
    TempFolder home_;
    sitedb::SiteDatabase db_{{home_.path(), home_.path() / "Temp00001", kKey, kDefaultKey}};
    sitedb::SiteAccounts accounts_;
    // The fixed day is the one the first test expects back, formatted, in the Requested field.
    support::FixedClock clock_{platform::EncodeDate(2026, 3, 5)};
    Host host_;
    sitedb::ui::TPasswordsPage page_{accounts_, host_};
    std::unique_ptr<AccountRetrieval> retrieval_;
    std::vector<QString> messages_;
};

TEST_F(AccountRetrievalTest, RunMarksTheSiteAndReturnsToNormal) {
    // The scripted reply lets the run finish: the row shows Done, the day is stored, one success
    // message appears, the host saves once and the running flag is cleared.
    server_.On("/forgot", ScriptedReply::Text("Request sent"));
    page_.Button14->click();
    ASSERT_TRUE(WaitFor([this] { return NormalMode(); }));
    EXPECT_EQ(page_.PassView1->topLevelItem(0)->text(1), "Done");
    EXPECT_EQ(accounts_.Rows[0].Requested, "05-Mar-26");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].startsWith("Account information has been retrieved successfully."));
    EXPECT_EQ(host_.Saves, 1);
    EXPECT_FALSE(host_.Running);
    EXPECT_TRUE(WaitFor([this] { return !retrieval_->Running(); }));
}

TEST_F(AccountRetrievalTest, StopLeavesRetrievalModeOnlyWhenTheWorkerEnded) {
    // The server never answers, so the worker is still waiting when Stop is clicked.
    server_.SetNeverAnswer(true);
    page_.Button14->click();
    ASSERT_TRUE(WaitFor([this] { return page_.Button17->isEnabled(); }));
    ASSERT_TRUE(WaitFor([this] { return server_.RequestCount() >= 1; }, 5000));
    page_.Button17->click();
    // The click only asks the worker to end; the page stays in retrieval mode, with the run flag
    // set, until the worker has ended.
    EXPECT_TRUE(page_.InRetrievalMode());  // asked, not yet ended
    EXPECT_TRUE(host_.Running);
    ASSERT_TRUE(WaitFor([this] { return NormalMode(); }, 1000));
    EXPECT_EQ(messages_, (std::vector<QString>{"Passwords information request aborted."}));
    // The unfinished site is marked Not Found, and the server saw only the one request.
    EXPECT_EQ(page_.PassView1->topLevelItem(0)->text(1), "Not Found");
    EXPECT_TRUE(WaitFor([this] { return !retrieval_->Running(); }));
    EXPECT_EQ(server_.RequestCount(), 1u);
}

// Closing the window while the worker waits on the server ends the worker first.
TEST_F(AccountRetrievalTest, ClosingDuringARunEndsTheWorker) {
    server_.SetNeverAnswer(true);
    page_.Button14->click();
    ASSERT_TRUE(WaitFor([this] { return server_.RequestCount() >= 1; }, 5000));
    // Destroying the retrieval while its request is pending must end the worker without any
    // message being shown.
    retrieval_.reset();
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
