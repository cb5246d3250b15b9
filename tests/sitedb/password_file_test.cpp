#include "sitedb/password_file.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/site_name_spellings.h"
#include "support/temp_folder.h"

namespace sitedb {
namespace {

namespace fs = std::filesystem;

SiteAccounts Sample() {
    SiteAccounts a;
    a.CommonLogin = "me";
    a.Rows = {{"Alpha", "alpha-user", "pw1", "LOGIN", "46000", ""},
              {"Mailer", "no-at-sign", "pw2", "E-MAIL", "", ""},
              {"Solo", "solo@a.test", "pw3", "E-MAIL", "", "YES"}};
    a.LoginTable = {{"Gone", "old", "pw4"}};
    return a;
}

TEST(PasswordFile, ProductAndCompanyCopies) {
    support::TempFolder temp;
    SiteAccounts a = Sample();
    SaveProgramPasswords(temp.path() / "product.dat", a);
    EXPECT_EQ(a.Rows[1].Login, "");  // a mail login without "@" is emptied in the row
    EXPECT_EQ(platform::LoadFileToString(temp.path() / "product.dat"),
              "<Common_Login>me</Common_Login>\r\n<Common_EMail_Login></Common_EMail_Login>\r\n"
              "<Common_Password></Common_Password>\r\n"
              "<Site_Name>Alpha</Site_Name>\r\n<Site_Login>alpha-user</Site_Login>\r\n"
              "<Site_Password>pw1</Site_Password>\r\n<Requested>46000</Requested>\r\n"
              "<Site_Name>Mailer</Site_Name>\r\n<Site_Login></Site_Login>\r\n"
              "<Site_Password>pw2</Site_Password>\r\n<Requested></Requested>\r\n"
              "<Site_Name>Solo</Site_Name>\r\n<Site_Login>solo@a.test</Site_Login>\r\n"
              "<Site_Password>pw3</Site_Password>\r\n<Requested></Requested>\r\n"
              "<Site_Name>Gone</Site_Name>\r\n<Site_Login>old</Site_Login>\r\n"
              "<Site_Password>pw4</Site_Password>");
    struct stat info {};
    ASSERT_EQ(::stat((temp.path() / "product.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(SaveCompanyPasswords(temp.path() / "company.dat", a));
    const std::string company = platform::LoadFileToString(temp.path() / "company.dat");
    EXPECT_EQ(company.find("Solo"), std::string::npos);
    EXPECT_NE(company.find("<Site_Name>Gone</Site_Name>"), std::string::npos);
}

TEST(PasswordFile, CompanyCopyWithNothingToSayLeavesTheFile) {
    support::TempFolder temp;
    const fs::path file = temp.path() / "password.dat";
    SiteAccounts empty;
    empty.Rows = {{"Alpha", "", "", "LOGIN", "", ""}};
    EXPECT_TRUE(SaveCompanyPasswords(file, empty));  // no file yet: written
    support::WriteFile(file, "kept");
    EXPECT_FALSE(SaveCompanyPasswords(file, empty));
    EXPECT_EQ(platform::LoadFileToString(file), "kept");
}

TEST(PasswordFile, ReadingCompanyThenProductCopy) {
    SiteAccounts a;
    a.Rows = {{"Alpha", "", "", "LOGIN", "", ""}, {"Beta", "", "", "LOGIN", "", ""}};
    ReadCompanyPasswords(platform::SplitLines("<Common_Login>c</Common_Login>\r\n"
                                              "<Site_Name>Alpha</Site_Name>\r\n"
                                              "<Site_Login>a1</Site_Login>\r\n"
                                              "<Requested>1</Requested>\r\n"
                                              "<Site_Name>Gone</Site_Name>\r\n"
                                              "<Site_Login>g-orphan</Site_Login>\r\n"
                                              "<Site_Password>gp</Site_Password>\r\n"
                                              "<Requested>2</Requested>"),
                         a);
    EXPECT_EQ(a.CommonLogin, "c");
    EXPECT_EQ(a.Rows[0].Login, "a1");
    EXPECT_EQ(a.Rows[0].Requested, "1");
    ASSERT_EQ(a.LoginTable.size(), 1u);
    EXPECT_EQ(a.LoginTable[0].SiteName, "Gone");
    EXPECT_EQ(a.LoginTable[0].Password, "gp");

    ReadProductPasswords(platform::SplitLines("<Common_Login>p</Common_Login>\r\n"
                                              "<Common_Password>pp</Common_Password>\r\n"
                                              "<Site_Name>ALPHA</Site_Name>\r\n"
                                              "<Site_Login>other</Site_Login>\r\n"
                                              "<Site_Password>ap</Site_Password>\r\n"
                                              "<Site_Name>Nowhere</Site_Name>\r\n"
                                              "<Site_Login>lost</Site_Login>\r\n"
                                              "<Site_Name>beta</Site_Name>\r\n"
                                              "<Site_Login>b2</Site_Login>"),
                         a);
    EXPECT_EQ(a.CommonLogin, "c");
    EXPECT_EQ(a.CommonPassword, "pp");
    EXPECT_EQ(a.Rows[0].Login, "a1");
    EXPECT_EQ(a.Rows[0].Password, "ap");
    EXPECT_EQ(a.Rows[1].Login, "b2");
}

// Both copies find a site's row by the site-name comparison: an account stored under another
// spelling of the same site fills it, one of another site never does (it stays an orphan of
// the company copy and is ignored in the product copy).
TEST(PasswordFile, BothCopiesFindTheSiteByItsName) {
    for (const support::SiteNameSpelling& c : support::SiteNameSpellings()) {
        SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
        const auto account = [&c](const char* login, const char* password) {
            return platform::SplitLines(std::string("<Site_Name>") + c.Second +
                                        "</Site_Name>\r\n<Site_Login>" + login +
                                        "</Site_Login>\r\n<Site_Password>" + password +
                                        "</Site_Password>\r\n<Requested>7</Requested>");
        };
        SiteAccounts company;
        company.Rows = {{"Other", "", "", "LOGIN", "", ""}, {c.First, "", "", "LOGIN", "", ""}};
        ReadCompanyPasswords(account("co-user", "co-pw"), company);
        EXPECT_EQ(company.Rows[1].Login, c.Same ? "co-user" : "");
        EXPECT_EQ(company.Rows[1].Requested, c.Same ? "7" : "");
        EXPECT_EQ(company.LoginTable.size(), c.Same ? 0u : 1u);
        EXPECT_TRUE(company.Rows[0].Login.empty());

        SiteAccounts product;
        product.Rows = company.Rows;
        ClearPasswords(product);
        ReadProductPasswords(account("pr-user", "pr-pw"), product);
        EXPECT_EQ(product.Rows[1].Password, c.Same ? "pr-pw" : "");
        EXPECT_TRUE(product.Rows[0].Password.empty());
    }
}

// "Clear All" is this product's: its copy says so, and the company copy keeps the values for
// the company's other products.
TEST(PasswordFile, ClearedRowsStayClearedForTheProductOnly) {
    support::TempFolder temp;
    const fs::path company = temp.path() / "company.dat";
    support::WriteFile(company,
                       "<Site_Name>Alpha</Site_Name>\r\n<Site_Login>shared</Site_Login>\r\n"
                       "<Site_Password>spw</Site_Password>\r\n<Requested></Requested>");
    SiteAccounts a;
    a.Rows = {{"Alpha", "", "", "LOGIN", "", ""}, {"Beta", "", "", "LOGIN", "", ""}};
    ReadCompanyPasswords(platform::LoadFileToList(company), a);
    ASSERT_EQ(a.Rows[0].Login, "shared");
    ClearAllPasswords(a);
    a.Rows[1].Login = "b";  // typed after clearing: no longer cleared

    const platform::Lines product = PasswordFileLines(a, false);
    EXPECT_EQ(std::count(product.begin(), product.end(), "<Site_Cleared>YES</Site_Cleared>"), 1);
    EXPECT_EQ(product[7], "<Site_Cleared>YES</Site_Cleared>");  // after Alpha's four lines
    ASSERT_TRUE(SaveCompanyPasswords(company, a));
    const std::string companyText = platform::LoadFileToString(company);
    EXPECT_NE(companyText.find("<Site_Login>shared</Site_Login>"), std::string::npos);
    EXPECT_NE(companyText.find("<Site_Login>b</Site_Login>"), std::string::npos);
    EXPECT_EQ(companyText.find("Site_Cleared"), std::string::npos);
    EXPECT_EQ(a.Rows[0].Login, "");  // the company's value was only written, not taken

    // Reading back: the company copy fills, this product's copy empties what it cleared.
    SiteAccounts back;
    back.Rows = {{"Alpha", "", "", "LOGIN", "", ""}, {"Beta", "", "", "LOGIN", "", ""}};
    ReadCompanyPasswords(platform::LoadFileToList(company), back);
    ReadProductPasswords(product, back);
    EXPECT_EQ(back.Rows[0].Login, "");
    EXPECT_EQ(back.Rows[0].Password, "");
    EXPECT_TRUE(back.Rows[0].Cleared);
    EXPECT_EQ(back.Rows[1].Login, "b");
    // Opening another product starts with nothing cleared.
    ClearPasswords(back);
    EXPECT_FALSE(back.Rows[0].Cleared);
}

}  // namespace
}  // namespace sitedb
