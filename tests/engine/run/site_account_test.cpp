#include "engine/run/site_account.h"

#include <gtest/gtest.h>

#include "run_fixture.h"
#include "sitedb/site_accounts.h"
#include "support/site_name_spellings.h"

namespace engine {
namespace {

using sitedb::AccountRow;
using support::ScriptedReply;
using testing::Field;
using testing::RunFixture;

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

// A site whose name is another's but for ASCII or Cyrillic case is that site: it is not
// loaded beside it and never runs with its account. A site of another name runs with its own.
TEST(FindSiteAccount, SpellingsThroughARun) {
    for (const support::SiteNameSpelling& c : support::SiteNameSpellings()) {
        SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
        const DefaultAccount defaults{"deflogin", "defpass", "def@mail"};
        const std::vector<AccountRow> rows = {{c.First, "own-user", "own-pw", "LOGIN", "", ""}};
        EXPECT_EQ(FindSiteAccount(rows, c.Second, defaults).SitePassword,
                  c.Same ? "own-pw" : "defpass");

        RunFixture f;
        f.Server.SetDefault(ScriptedReply::Text("thank you"));
        const std::vector<Field> account = {{"u", "|SiteLogin|"}, {"p", "|SitePassword|"}};
        tools::WriteSiteArchive(f.Home.path() / "Sites", c.First,
                                {{"sub", f.Block({.Path = "/own", .Fields = account})}},
                                testing::kSiteKey, testing::kDefaultSiteKey);
        tools::WriteSiteArchive(f.Home.path() / "Sites", c.Second,
                                {{"sub", f.Block({.Path = "/other", .Fields = account})}},
                                testing::kSiteKey, testing::kDefaultSiteKey);
        std::string index;
        for (const char* name : {c.First, c.Second})
            index += std::string("<SITE>\r\n<SITENAME>") + name +
                     "</SITENAME>\r\n<PASSWORD>LOGINPASSWORD</PASSWORD>\r\n</SITE>\r\n";
        support::WriteFile(f.Home.path() / "Sites" / "sites.dat", index);
        f.Sites.LoadSites();
        sitedb::LoadPasswords(f.Sites.Table(), f.Accounts);
        ASSERT_TRUE(sitedb::SetSiteAccount(f.Accounts, c.First, "own-user", "own-pw"));

        f.Run({c.Second, c.First});

        EXPECT_EQ(f.RequestsFor("/other"), c.Same ? 0 : 1);
        EXPECT_EQ(f.RequestsFor("/own"), 1);
        for (const auto& r : f.Server.Requests()) {
            if (r.Path() == "/own") {
                EXPECT_EQ(r.Query(), "u=own-user&p=own-pw");
            }
            if (r.Path() == "/other") {
                EXPECT_EQ(r.Query().find("own-"), std::string::npos) << r.Query();
            }
        }
    }
}

}  // namespace
}  // namespace engine
