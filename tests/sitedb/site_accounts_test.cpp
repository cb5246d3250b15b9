/*
 * Checks the account rows kept per site. LoadPasswords turns a site table into rows sorted by
 * name, and the other functions fill, save, read, show and change those rows. Rows are filled by
 * SetSiteAccount, by reading a company copy and then a product copy, or by OPenTMP reading a
 * submission log. PlacePasswordstoSites turns the rows into display cells. Each test builds its
 * rows afresh, through LoadPasswords or by setting Rows directly.
 */
#include "sitedb/site_accounts.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace sitedb {
namespace {

// Builds a site record with only the three fields LoadPasswords reads; every other field keeps its
// default.
SitesR Site(const std::string& name, const std::string& passwordType, bool unique = false) {
    SitesR site;
    site.SiteName = name;
    site.PasswordType = passwordType;
    site.Unique = unique;
    return site;
}

TEST(LoadPasswords, RowKindsByPasswordTypeSortedByName) {
    // Only the exact type LOGINPASSWORD gives a LOGIN row, and "n/a" gives no row; any other type,
    // empty and lower-case ones included, gives an E-MAIL row.
    const SiteTable table{Site("Zeta", "LOGINPASSWORD"),
                          Site("Alpha", "MAILPASSWORD", true),
                          Site("None", "n/a"),
                          Site("Mid", "PASSWORD"),
                          Site("Blank", ""),
                          Site("Lower", "loginpassword")};
    SiteAccounts accounts;
    // The row left from before is missing from the result, so LoadPasswords replaces Rows instead
    // of adding to them.
    accounts.Rows = {{"Old", "x", "y", "LOGIN", "", ""}};
    LoadPasswords(table, accounts);
    struct Expected {
        const char* site;
        const char* kind;
        const char* unique;
    };
    const Expected expected[] = {{"Alpha", "E-MAIL", "YES"},
                                 {"Blank", "E-MAIL", ""},
                                 {"Lower", "E-MAIL", ""},
                                 {"Mid", "E-MAIL", ""},
                                 {"Zeta", "LOGIN", ""}};
    ASSERT_EQ(accounts.Rows.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(accounts.Rows[i].Site, expected[i].site);
        EXPECT_EQ(accounts.Rows[i].Kind, expected[i].kind) << expected[i].site;
        EXPECT_EQ(accounts.Rows[i].Unique, expected[i].unique) << expected[i].site;
        // New rows start with no login and no password.
        EXPECT_TRUE(accounts.Rows[i].Login.empty() && accounts.Rows[i].Password.empty());
    }
}

// The rows sort by the names' bytes, whatever they share at the front: names alike for their
// first sixteen bytes, non-ASCII letters, a name that is the front of another.
TEST(LoadPasswords, OrderOfNamesAlikeAtTheFront) {
    // The expected order is std::sort over std::string, whose char traits compare bytes as
    // unsigned. A byte of 0x80 or above therefore sorts after every ASCII byte, capitals sort
    // before small letters, and a name sorts before any longer name it begins.
    const char* names[] = {"download-software-archive.com",
                           "download-software-archive.co",
                           "download-software-archive.com.au",
                           "Ärger-Software.de",
                           "download-software-archive",
                           "download-software-Archive.com",
                           "dl.example.org",
                           "zz\xc3\xa9.net",
                           "zz\x7f.net",
                           "download-software-archiv"};
    SiteTable table;
    for (const char* name : names)
        table.push_back(Site(name, "LOGINPASSWORD"));
    SiteAccounts accounts;
    LoadPasswords(table, accounts);
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got;
    for (const AccountRow& row : accounts.Rows)
        got.push_back(row.Site);
    EXPECT_EQ(got, expected);
}

// Both copies written from one set of rows, then read back company first as a product is
// opened: the unique row's account comes from the product copy only, the orphan survives.
TEST(SiteAccounts, BothCopiesReadBackCompanyFirst) {
    support::TempFolder temp;
    SiteAccounts saved;
    // Sorted by name the rows are Mailer, Own and Shared, at indexes 0, 1 and 2; Mailer is the
    // E-MAIL row and Own the only unique one.
    LoadPasswords({Site("Mailer", "MAILPASSWORD"), Site("Own", "LOGINPASSWORD", true),
                   Site("Shared", "LOGINPASSWORD")},
                  saved);
    saved.CommonLogin = "me";
    // Mailer's login has no "@", and Mailer is an E-MAIL row, so the mail rule applies to it.
    ASSERT_TRUE(SetSiteAccount(saved, "Mailer", "no-at", "pm"));
    ASSERT_TRUE(SetSiteAccount(saved, "Own", "own-login", "po"));
    ASSERT_TRUE(SetSiteAccount(saved, "Shared", "shared-login", "ps"));
    // An entry for a site that has no row; it must come back after the round trip.
    saved.LoginTable = {{"Gone", "old", "pg"}};
    SaveProgramPasswords(temp.path() / "product.dat", saved);
    SaveCompanyPasswords(temp.path() / "company.dat", saved);

    SiteAccounts read;
    LoadPasswords({Site("Mailer", "MAILPASSWORD"), Site("Own", "LOGINPASSWORD", true),
                   Site("Shared", "LOGINPASSWORD")},
                  read);
    // The company copy is read into fresh rows first; the check below shows it holds no account
    // for the unique site.
    ReadCompanyPasswords(platform::LoadFileToList(temp.path() / "company.dat"), read);
    EXPECT_EQ(read.Rows[1].Login, "");  // the unique row is not in the company copy
    ReadProductPasswords(platform::LoadFileToList(temp.path() / "product.dat"), read);
    EXPECT_EQ(read.CommonLogin, "me");
    EXPECT_EQ(read.Rows[0].Login, "");  // the mail rule emptied it in both copies
    EXPECT_EQ(read.Rows[0].Password, "pm");
    EXPECT_EQ(read.Rows[1].Login, "own-login");
    EXPECT_EQ(read.Rows[2].Login, "shared-login");
    // The orphan entry comes back with its password though no row names its site.
    ASSERT_EQ(read.LoginTable.size(), 1u);
    EXPECT_EQ(read.LoginTable[0].Password, "pg");
}

// Angle brackets, tabs and line breaks fail both checks. An empty text may be typed but not
// stored. 255 bytes can be stored, but 256 can only be typed.
TEST(SiteAccounts, TypedTextAndRetrievedValues) {
    struct Case {
        std::string text;
        bool typed;
        bool retrieved;
    };
    const Case cases[] = {
        {"user@example.test", true, true},
        {"p@ss w0rd!&=#%", true, true},
        {"пароль", true, true},
        {"", true, false},
        {"a<b", false, false},
        {"a>b", false, false},
        {"tab\there", false, false},
        {"line\r\nbreak", false, false},
        {std::string(255, 'x'), true, true},
        {std::string(256, 'x'), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAccountTextAllowed(c.text), c.typed) << c.text;
        EXPECT_EQ(IsStorableAccountValue(c.text), c.retrieved) << c.text;
    }
    // A login is emptied only on an E-MAIL row and only when it has no "@".
    EXPECT_TRUE(MailRuleEmptiesLogin("E-MAIL", "plain"));
    EXPECT_FALSE(MailRuleEmptiesLogin("E-MAIL", "a@b"));
    EXPECT_FALSE(MailRuleEmptiesLogin("LOGIN", "plain"));
}

TEST(SiteAccounts, MaskedPasswordsAndSiteListCells) {
    EXPECT_EQ(MaskPassword("secret"), "******");
    EXPECT_EQ(MaskPassword("пар"), "***");  // one asterisk per character, not per byte
    EXPECT_EQ(MaskPassword("-"), "-");
    EXPECT_EQ(MaskPassword("n/a"), "n/a");

    SiteAccounts accounts;
    // A has no password and B no login.
    accounts.Rows = {{"A", "login", "", "LOGIN", "", ""}, {"B", "", "pw", "E-MAIL", "", ""}};
    const std::vector<AccountCells> cells = PlacePasswordstoSites(accounts);
    ASSERT_EQ(cells.size(), 2u);
    // An empty login or password shows as "-" in its cell.
    EXPECT_EQ(cells[0].Login + "|" + cells[0].Password, "login|-");
    EXPECT_EQ(cells[1].Login + "|" + cells[1].Password, "-|pw");
}

// Only Beta has a login, which lets the tests see that a login already set is kept.
SiteAccounts LogRows() {
    SiteAccounts accounts;
    accounts.Rows = {{"Alpha", "", "", "LOGIN", "", ""},
                     {"Beta", "kept", "", "LOGIN", "", ""},
                     {"Gamma", "", "", "E-MAIL", "", ""}};
    return accounts;
}

TEST(OPenTMP, AccountLogFixtures) {
    // In each case the two lines where reading starts are passed over, and the next two give the
    // common login and password, which fill only empty fields. After that, each three lines give a
    // site, a login and a password. In the second case reading starts at the top, so "@" and
    // "===== a" are passed over and l1 and l2 become the defaults.
    struct Case {
        const char* name;
        platform::Lines lines;
        std::string commonLogin;  // before
        std::string expectLogin, expectPassword;
        std::string alpha, beta, gamma;  // login|password after
    };
    // In the first case reading starts after the "@" above "===== record", so l1 and l2 are passed
    // over. ALPHA fills Alpha though its case differs. Beta keeps "kept" and only takes the
    // password b-pw. The later "Alpha wrong wrong" triple does not reach Alpha.
    const Case cases[] = {
        {"markers: from the \"@\" above the second separator from the end",
         {"header", "@",     "l1",   "l2",    "deflogin", "defpw", "ALPHA",        "a-user", "a-pw",
          "beta",   "other", "b-pw", "Gamma", "None",     " ",     "===== record", "@",      "x",
          "x",      "late",  "late", "Alpha", "wrong",    "wrong", "===== end"},
         "",
         "deflogin",
         "defpw",
         "a-user|a-pw",
         "kept|b-pw",
         "|"},
        {"a separator between the \"@\" and the end marker: the whole file",
         {"@", "===== a", "l1", "l2", "===== b", "x", "===== c"},
         "",
         "l1",
         "l2",
         "|",
         "kept|",
         "|"},
        {"no markers: the whole file",
         {"l1", "l2", "deflogin", "defpw", "Gamma", "g@x.test", "g-pw"},
         "",
         "deflogin",
         "defpw",
         "|",
         "kept|",
         "g@x.test|g-pw"},
        {"defaults only when empty; an incomplete last triple is ignored",
         {"l1", "l2", "deflogin", "defpw", "Alpha", "a-user", "a-pw", "Gamma", "g-user"},
         "typed",
         "typed",
         "defpw",
         "a-user|a-pw",
         "kept|",
         "|"},
        {"values the password file cannot hold are passed over",
         {"l1", "l2", "<bad>", "defpw", "Alpha", "a<b", "a-pw"},
         "",
         "",
         "defpw",
         "|a-pw",
         "kept|",
         "|"},
        {"too short to hold defaults", {"l1", "l2", "deflogin"}, "", "", "", "|", "kept|", "|"},
    };
    for (const Case& c : cases) {
        SiteAccounts accounts = LogRows();
        accounts.CommonLogin = c.commonLogin;
        OPenTMP(c.lines, accounts);
        EXPECT_EQ(accounts.CommonLogin, c.expectLogin) << c.name;
        EXPECT_EQ(accounts.CommonPassword, c.expectPassword) << c.name;
        const auto pair = [&](int i) {
            return accounts.Rows[static_cast<std::size_t>(i)].Login + "|" +
                   accounts.Rows[static_cast<std::size_t>(i)].Password;
        };
        EXPECT_EQ(pair(0), c.alpha) << c.name;
        EXPECT_EQ(pair(1), c.beta) << c.name;
        EXPECT_EQ(pair(2), c.gamma) << c.name;
    }
}

// The log names a site as the database may spell it after a rename in case; its account
// goes to that site's row and to no other.
TEST(OPenTMP, FindsTheRowBySiteName) {
    // The second name begins with the first, so a match by prefix would show up in row 1.
    SiteAccounts accounts;
    accounts.Rows = {{"Бета Soft", "", "", "LOGIN", "", ""},
                     {"Бета Soft 2", "", "", "LOGIN", "", ""}};
    OPenTMP(platform::Lines{"l1", "l2", "d", "d", "БЕТА SOFT", "b-user", "b-pw"}, accounts);
    EXPECT_EQ(accounts.Rows[0].Login, "b-user");
    EXPECT_EQ(accounts.Rows[0].Password, "b-pw");
    EXPECT_EQ(accounts.Rows[1].Login, "");
}

TEST(OPenTMP, ReadsTheLogFromDisk) {
    support::TempFolder temp;
    // A log of the Windows program: a code-page line among plain ones.
    support::WriteFile(temp.path() / "submission.tmp",
                       "l1\r\nl2\r\nd\xE9"
                       "f\r\npw\r\nAlpha\r\nu\r\np");
    SiteAccounts accounts = LogRows();
    // The file has CR LF line ends and a last line without one; the line holding a byte outside
    // UTF-8 comes back converted to UTF-8.
    OPenTMP(temp.path() / "submission.tmp", accounts);
    EXPECT_EQ(accounts.CommonLogin,
              "d\xC3\xA9"
              "f");
    EXPECT_EQ(accounts.Rows[0].Login, "u");
}

TEST(SiteAccounts, RetrievalChangesTheNamedRow) {
    SiteAccounts accounts = LogRows();
    // MarkAccountRequested returns the index of the row it stamped, or -1 when no row has exactly
    // that name.
    EXPECT_EQ(MarkAccountRequested(accounts, "Beta", "05-Mar-26"), 1);
    EXPECT_EQ(accounts.Rows[1].Requested, "05-Mar-26");
    EXPECT_EQ(MarkAccountRequested(accounts, "beta", "x"), -1);  // exact name only
    // StoreRetrievedAccount returns true when the site has a row, and sets only the values that
    // are not empty.
    EXPECT_TRUE(StoreRetrievedAccount(accounts, "Beta", "", "new-pw"));
    EXPECT_EQ(accounts.Rows[1].Login, "kept");  // an empty value changes nothing
    EXPECT_EQ(accounts.Rows[1].Password, "new-pw");
    EXPECT_FALSE(StoreRetrievedAccount(accounts, "Nowhere", "a", "b"));
}

}  // namespace
}  // namespace sitedb
