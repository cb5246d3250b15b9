#include "engine/run/site_account.h"

#include <gtest/gtest.h>

#include "platform/zip/zip_archive.h"
#include "run_fixture.h"
#include "sitedb/site_accounts.h"
#include "sitedb/update/downloader.h"
#include "sitedb/update/ftp_update_session.h"
#include "sitedb/update/site_update.h"
#include "support/ftp_server.h"
#include "support/site_name_spellings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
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


// An update that respells a site's name in another case keeps its stored account: both
// copies of "password.dat", written under the old spelling, fill the renamed site's row and
// the run logs in with it.
TEST(FindSiteAccount, AnAccountKeepsItsSiteThroughARename) {
    if (!support::FtpServerAvailable())
        GTEST_SKIP() << "pyftpdlib is not installed";
    const std::string before = "Бета Soft";
    const std::string after = "БЕТА Soft";
    const auto index = [](const std::string& name, int stamp) {
        return "<SITE>\r\n<SITENAME>" + name + "</SITENAME>\r\n<PASSWORD>LOGINPASSWORD</PASSWORD>"
               "\r\n<UPDATE>" + std::to_string(stamp) + "</UPDATE>\r\n</SITE>\r\n";
    };
    RunFixture f;
    f.Server.SetDefault(ScriptedReply::Text("thank you"));
    const std::vector<Field> account = {{"u", "|SiteLogin|"}, {"p", "|SitePassword|"}};
    const fs::path sites = f.Home.path() / "Sites";
    tools::WriteSiteArchive(sites, before, {{"sub", f.Block({.Path = "/old", .Fields = account})}},
                            testing::kSiteKey, testing::kDefaultSiteKey);
    support::WriteFile(sites / "sites.dat", index(before, 1));
    const std::string stored = "<Common_Login>deflogin</Common_Login>\r\n"
                               "<Common_Password>defpass</Common_Password>\r\n<Site_Name>" +
                               before +
                               "</Site_Name>\r\n<Site_Login>own-user</Site_Login>\r\n"
                               "<Site_Password>own-pw</Site_Password>";
    support::WriteFile(f.ProductFolder.parent_path() / "password.dat", stored);
    support::WriteFile(f.ProductFolder / "password.dat", stored);

    // The server's index names the site in capitals; its archive sends the new step.
    const fs::path root = f.Home.path() / "root";
    const fs::path built = f.Home.path() / "built";
    tools::WriteSiteArchive(built, after, {{"sub", f.Block({.Path = "/new", .Fields = account})}},
                            testing::kSiteKey, testing::kDefaultSiteKey);
    fs::create_directories(root);
    fs::copy_file(built / (after + ".dat"), root / sitedb::RemoteArchiveName(after));
    platform::zip::WriteArchive(root / "sites.dat", {{"sites.dat", index(after, 2)}});
    platform::SaveStringToFile(root / "version.inf", "1.32\r\n");
    platform::SaveStringToFile(root / "fastcatsinfo.dat", "0");
    {
        support::FtpServer server{support::FtpServer::Options(root)};
        sitedb::FtpUpdateSession session(
            {"127.0.0.1", server.Port(), "tester", "s3cret", "", 0, "", std::chrono::seconds(15)});
        struct : sitedb::IUpdateView {
            void ShowUpdateStatus(const std::string&) override {}
            void ShowUpdateError(const std::string& text) override { ADD_FAILURE() << text; }
            void ShowUpdateCounters(int, int, const std::string&) override {}
            void ShowCurrentSiteProgress(int) override {}
            void ShowFastCatsProgress(int) override {}
            void ShowUpdateResults(const sitedb::UpdateLists&) override {}
            bool OfferNewVersion(const std::string&) override { return false; }
        } view;
        sitedb::TDownloader downloader({f.Home.path(), f.Home.path() / "Temp00001", "1.32", {}, "",
                                        true},
                                       session, view);
        downloader.Execute();
        ASSERT_TRUE(downloader.Outcome().UpdateSucceeded);
        EXPECT_EQ(downloader.Outcome().Lists.UpdatedSites, std::vector<std::string>{after});
    }

    // The product is opened as the program opens it: rows from the table, then both copies.
    f.Sites.LoadSites();
    ASSERT_EQ(f.Sites.Count(), 1u);
    ASSERT_EQ(f.Sites.Site(0).SiteName, after);
    sitedb::LoadPasswords(f.Sites.Table(), f.Accounts);
    sitedb::ReadCompanyPasswords(platform::LoadFileToList(f.ProductFolder.parent_path() /
                                                          "password.dat"),
                                 f.Accounts);
    sitedb::ReadProductPasswords(platform::LoadFileToList(f.ProductFolder / "password.dat"),
                                 f.Accounts);
    EXPECT_TRUE(f.Accounts.LoginTable.empty()) << "the account is no orphan";

    f.Run({after});

    ASSERT_EQ(f.RequestsFor("/new"), 1);
    EXPECT_EQ(f.Server.Requests().back().Query(), "u=own-user&p=own-pw");
}

}  // namespace
}  // namespace engine
