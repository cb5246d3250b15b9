#include "engine/accounts/request_lists.h"

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "sitedb/site_database.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using Strings = std::vector<std::string>;

TEST(CollectRequestEmails, OrderAtFilterAndLastOfEachKept) {
    RequestEmailSources sources;
    sources.EditorEmails = {"General@X.test", "support-no-at", "", " ", "sales@x.test"};
    sources.WizardDefaultEmailLogin = "wizard@x.test";
    sources.AccountsDefaultEmailLogin = "general@x.test";
    sitedb::SiteAccounts accounts;
    accounts.Rows = {{"A", "row@x.test", "", "E-MAIL", "", ""},
                     {"B", "login@x.test", "", "LOGIN", "", ""},  // a login row: not an address
                     {"C", "SALES@x.test", "", "E-MAIL", "", ""},
                     {"D", "", "", "E-MAIL", "", ""}};
    EXPECT_EQ(CollectRequestEmails(sources, accounts),
              (Strings{"wizard@x.test", "general@x.test", "row@x.test", "SALES@x.test"}));
    EXPECT_TRUE(CollectRequestEmails({}, {}).empty());
}

TEST(CollectRequestLogins, DefaultThenLoginRows) {
    sitedb::SiteAccounts accounts;
    accounts.CommonLogin = "Me";
    accounts.Rows = {{"A", "other", "", "LOGIN", "", ""},
                     {"B", "mail@x.test", "", "E-MAIL", "", ""},
                     {"C", " ", "", "LOGIN", "", ""},
                     {"D", "me", "", "LOGIN", "", ""}};
    EXPECT_EQ(CollectRequestLogins(accounts), (Strings{"other", "me"}));
}

TEST(CollectRequestSites, TickedRowsOfSitesThatTakeRequests) {
    support::TempFolder home;
    sitedb::SiteDatabase db({home.path(), home.path() / "Temp00001", "k", "d"});
    sitedb::SiteTable table(3);
    table[0].SiteName = "Takes";
    table[0].Request = true;
    table[1].SiteName = "Refuses";
    table[2].SiteName = "Also";
    table[2].Request = true;
    db.SetTable(table);
    sitedb::SiteAccounts accounts;
    accounts.Rows = {{"Also", "", "", "LOGIN", "", ""},
                     {"Gone", "", "", "LOGIN", "", ""},
                     {"Refuses", "", "", "LOGIN", "", ""},
                     {"Takes", "", "", "LOGIN", "", ""}};
    EXPECT_EQ(CollectRequestSites(accounts, {false, true, true, true}, db), (Strings{"Takes"}));
    EXPECT_EQ(CollectRequestSites(accounts, {true, true, true, true}, db),
              (Strings{"Also", "Takes"}));
    EXPECT_TRUE(SupportsAccountRequest(db, "Takes"));
    EXPECT_FALSE(SupportsAccountRequest(db, "Refuses"));
    EXPECT_FALSE(SupportsAccountRequest(db, "Gone"));
}

TEST(RequestLists, DateAndProgress) {
    EXPECT_EQ(RequestedDate(platform::EncodeDate(2026, 3, 5)), "05-Mar-26");
    EXPECT_EQ(RequestedDate(platform::EncodeDate(2009, 12, 31) + 0.75), "31-Dec-09");
    EXPECT_EQ(RequestProgress(1, 3, 1), 33);
    EXPECT_EQ(RequestProgress(2, 3, 1), 67);
    EXPECT_EQ(RequestProgress(4, 2, 2), 100);
    EXPECT_EQ(RequestProgress(0, 0, 5), 0);  // no addresses: no turns
}

}  // namespace
}  // namespace engine
