#include "engine/run/site_account.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using sitedb::AccountRow;

TEST(FindSiteAccount, RowsAndDefaults) {
    const DefaultAccount defaults{"deflogin", "defpass", "def@mail"};
    struct Case {
        const char* Name;
        std::vector<AccountRow> Rows;
        SiteAccountValues Expected;
    };
    const Case cases[] = {
        {"no row", {{"Other", "o", "p", "LOGIN", "", ""}}, {"deflogin", "", "defpass"}},
        {"own login", {{"Big Site", "me", "secret", "LOGIN", "", ""}}, {"me", "me", "secret"}},
        {"unset cells",
         {{"Big Site", "-", "n/a", "LOGIN", "", ""}},
         {"deflogin", "def@mail", "defpass"}},
        {"e-mail row",
         {{"Big Site", "", "", "E-MAIL", "", ""}},
         {"def@mail", "def@mail", "defpass"}},
        {"case ignored, last row wins",
         {{"BIG SITE", "first", "p1", "LOGIN", "", ""},
          {"big site", "second", "p2", "LOGIN", "", ""}},
         {"second", "second", "p2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSiteAccount(c.Rows, "Big Site", defaults), c.Expected) << c.Name;
}

TEST(StoreSiteAccount, FirstExactRowTakesTheValuesGiven) {
    sitedb::SiteAccounts accounts;
    accounts.Rows = {{"big site", "a", "b", "LOGIN", "", ""},
                     {"Big Site", "old", "oldpass", "LOGIN", "", ""},
                     {"Big Site", "x", "y", "LOGIN", "", ""}};
    EXPECT_TRUE(StoreSiteAccount(accounts, "Big Site", "new", ""));
    EXPECT_EQ(accounts.Rows[1].Login, "new");
    EXPECT_EQ(accounts.Rows[1].Password, "oldpass");
    EXPECT_EQ(accounts.Rows[0].Login, "a");
    EXPECT_EQ(accounts.Rows[2].Login, "x");
    EXPECT_FALSE(StoreSiteAccount(accounts, "Nowhere", "n", "p"));
}

TEST(IsStorableAccountValue, RefusesWhatTheFileCannotHold) {
    EXPECT_TRUE(IsStorableAccountValue("me@example.com"));
    for (const char* bad : {"a<b", "a>b", "a\rb", "a\nb"})
        EXPECT_FALSE(IsStorableAccountValue(bad)) << bad;
}

}  // namespace
}  // namespace engine
