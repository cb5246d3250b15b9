/*
 * Checks BuildValues, which derives the ProductValues used for output from an editor
 * ProductRecord. It also checks the session's GetValues, which writes corrections back into the
 * editor and reports them. The first test runs a table: each case edits a fresh default record,
 * builds values with a states file and default OrderHosts, and compares one string member through
 * a member pointer. The second test goes through a SessionFixture, so the session's own editor,
 * states file and Values are used.
 */
#include "product/get_values.h"

#include <functional>

#include <gtest/gtest.h>

#include "product_fixture.h"
#include "support/temp_folder.h"

namespace product {
namespace {

namespace fs = std::filesystem;

// One table row. what labels a failure, edit sets only the fields the case needs, and member
// points at the ProductValues string compared with expected.
struct Case {
    const char* what;
    std::function<void(ProductRecord&)> edit;
    std::string ProductValues::*member;
    std::string expected;
};

// The PAD file must exist for Upload_PAD_Path to report it; an empty or missing location gives
// "-empty text-", and a missing icon gives "-empty binary-". The states file holds a code line
// then a name line. Its code is lower case while the state case passes "TX", so the lookup is
// shown to ignore letter case.
TEST(GetValues, DerivedMembers) {
    support::TempFolder temp;
    const fs::path pad = temp.path() / "pad.xml";
    support::WriteFile(pad, "x");
    const fs::path states = temp.path() / "states.dat";
    support::WriteFile(states, "tx\r\nTexas");
    using V = ProductValues;
    // Slug example: "Super Tool 2.5" gives "Super-Tool-", with blanks turned into dashes and the
    // version's digits and dot dropped. Keywords split at commas, blanks are trimmed and empty
    // pieces skipped (",,a, ,b" -> a, b). Only five keyword members exist, so a sixth keyword is
    // lost.
    const std::vector<Case> cases{
        {"slug", [](ProductRecord& e) { e.Program_Name = "Super Tool 2.5"; }, &V::Program_Name_Slug,
         "Super-Tool-"},
        {"keywords with blanks", [](ProductRecord& e) { e.English.Keywords = "one, two, three"; },
         &V::Keyword_3, "three"},
        {"keywords without blanks", [](ProductRecord& e) { e.English.Keywords = "one,two,three"; },
         &V::Keyword_2, "two"},
        {"empty pieces fill nothing", [](ProductRecord& e) { e.English.Keywords = ",,a, ,b"; },
         &V::Keyword_2, "b"},
        {"sixth keyword dropped", [](ProductRecord& e) { e.English.Keywords = "1,2,3,4,5,6"; },
         &V::Keyword_5, "5"},
        {"RegNow before ShareIt",
         [](ProductRecord& e) {
             // With both set, the RegNow link wins and carries the affiliate text as its item.
             // RegNow_Company_ID is the text before the dash: "12-3" -> "12", "123" -> "".
             e.RegNowAff = "12-3";
             e.ShareItAff = "9";
         },
         &V::Effective_Order_URL, "https://www.regnow.com/softsell/nph-softsell.cgi?item=12-3"},
        {"only eSellerate",
         [](ProductRecord& e) {
             // The eSellerate link takes the company as s and the SKU as SkuIDC. With no reseller
             // set, Application_Order_URL is used as given.
             e.ESellerateAff = "SKU";
             e.ESellerateCompanyAff = "C1";
         },
         &V::Effective_Order_URL,
         "http://store.esellerate.net/store/cart.aspx?s=C1&Cmd=BUY&SkuIDC=SKU&pc="},
        {"no reseller", [](ProductRecord& e) { e.Application_Order_URL = "http://a.test/buy"; },
         &V::Effective_Order_URL, "http://a.test/buy"},
        {"RegNow vendor", [](ProductRecord& e) { e.RegNowAff = "12-3"; }, &V::RegNow_Company_ID,
         "12"},
        {"RegNow vendor without dash", [](ProductRecord& e) { e.RegNowAff = "123"; },
         &V::RegNow_Company_ID, ""},
        {"empty PAD location", [](ProductRecord&) {}, &V::Upload_PAD_Path, "-empty text-"},
        {"missing PAD file",
         [](ProductRecord& e) { e.Upload_PAD_Location = "/nonexistent/pad.xml"; },
         &V::Upload_PAD_Path, "-empty text-"},
        {"existing PAD file", [&](ProductRecord& e) { e.Upload_PAD_Location = pad.string(); },
         &V::Upload_PAD_Path, pad.string()},
        {"missing icon", [](ProductRecord&) {}, &V::Upload_Icon_Path, "-empty binary-"},
        {"expire date incomplete",
         [](ProductRecord& e) {
             // The "Month" placeholder leaves the date incomplete, so Expire_Day comes out empty.
             // Unset fields also have defaults: release month "00", price "0" and address "-".
             e.Expire_Day = "05";
             e.Expire_Month = "Month";
             e.Expire_Year = "2025";
         },
         &V::Expire_Day, ""},
        {"expire date",
         [](ProductRecord& e) {
             // A complete date maps the month name to two digits (February -> "02", December ->
             // "12").
             e.Expire_Day = "05";
             e.Expire_Month = "February";
             e.Expire_Year = "2025";
         },
         &V::Expire_Month, "02"},
        {"release month none", [](ProductRecord&) {}, &V::Program_Release_Month, "00"},
        {"release month", [](ProductRecord& e) { e.Program_Release_Month = "December"; },
         &V::Program_Release_Month, "12"},
        {"price", [](ProductRecord&) {}, &V::Program_Cost_Dollars, "0"},
        {"address dash", [](ProductRecord&) {}, &V::Address_1, "-"},
        {"OS short",
         [](ProductRecord& e) {
             // Windows entries collapse into one "Win" word followed by their versions, 98 before
             // XP, and other systems come after. The next case shows other names do not keep their
             // input order ("Linux", "Unix" -> "Unix Linux").
             e.Program_OS_Support = {"Windows XP", "Windows 98", "Linux"};
         },
         &V::Program_OS_Support_Short, "Win 98 XP Linux"},
        {"OS short without Windows",
         [](ProductRecord& e) {
             e.Program_OS_Support = {"Linux", "Unix"};
         },
         &V::Program_OS_Support_Short, "Unix Linux"},
        {"OS PAD names",
         [](ProductRecord& e) {
             // The PAD form removes the blank inside Windows names ("Windows 2000" ->
             // "Windows2000"), keeps other names as written and joins them with commas.
             e.Program_OS_Support = {"Windows 2000", "Mac OS X"};
         },
         &V::Program_OS_Support, "Windows2000,Mac OS X"},
        {"change info",
         [](ProductRecord& e) {
             // Each item is followed by a blank, and an item without closing punctuation gets a
             // period: "Faster" -> "Faster. ", while "More," stays "More, ".
             e.Program_Change_Info = {"Faster", "Fixed.", "More,"};
         },
         &V::Program_Change_Info, "Faster. Fixed. More, "},
        {"EULA joined",
         [](ProductRecord& e) {
             e.EULA = {"a ", "", "b"};
         },
         &V::EULA, "a b"},
        {"HTTP download",
         [](ProductRecord& e) {
             // Download_HTTP_URL is taken from a download URL whose scheme is http or https in any
             // letter case. ftp URLs go to Download_FTP_URL, and a bare host without a scheme
             // fills neither.
             e.Primary_Download_URL = "ftp://a.test/f";
             e.Secondary_Download_URL = "HTTPS://a.test/f";
         },
         &V::Download_HTTP_URL, "HTTPS://a.test/f"},
        {"FTP download", [](ProductRecord& e) { e.Additional_Download_URL_2 = "FTP://a.test/f"; },
         &V::Download_FTP_URL, "FTP://a.test/f"},
        {"no HTTP download", [](ProductRecord& e) { e.Primary_Download_URL = "www.a.test"; },
         &V::Download_HTTP_URL, ""},
        {"main language",
         [](ProductRecord& e) {
             // Worked examples: {"French", "German"} gives main language "German". With English
             // first, the other two become the extras in reverse order, "German,French".
             e.Program_Language = {"French", "German"};
         },
         &V::Main_Language, "German"},
        {"extra languages",
         [](ProductRecord& e) {
             e.Program_Language = {"English", "French", "German"};
         },
         &V::Extra_Languages, "German,French"},
        {"review key single", [](ProductRecord& e) { e.Single_Registration_Code = "S"; },
         &V::Review_Registration_Key, "S"},
        {"review key personal",
         [](ProductRecord& e) {
             // Code_Type chooses the key text: the single code by default, a quoted name and code
             // pair for Personal, and the complex code for Complex.
             e.Code_Type = "Personal";
             e.Registration_Name = "N";
             e.Registration_Code = "C";
         },
         &V::Review_Registration_Key, "Name: \"N\"; Code: \"C\""},
        {"review key complex",
         [](ProductRecord& e) {
             e.Code_Type = "Complex";
             e.Complex_Code = "X";
         },
         &V::Review_Registration_Key, "X"},
        {"country", [](ProductRecord& e) { e.Country = "united states"; }, &V::Country, "USA"},
        {"state",
         [](ProductRecord& e) {
             // The state name is looked up only for a US country. A country spelled "united
             // states" alone becomes "USA".
             e.Country = "us";
             e.State_Province = "TX";
         },
         &V::State_Province, "Texas"},
        {"flag", [](ProductRecord& e) { e.TPA_Member = true; }, &V::TPA_Member_Flag, "1"},
    };
    // A fresh record and fresh corrections per case, so no edit carries over to the next.
    for (const Case& c : cases) {
        ProductRecord editor;
        c.edit(editor);
        EditorCorrections corrections;
        const ProductValues values = BuildValues(editor, states, OrderHosts{}, corrections);
        EXPECT_EQ(values.*c.member, c.expected) << c.what;
    }
}

// GetValues copies the descriptions into Values with English first. Keywords stop at twelve (k13
// is dropped) and Desc250 lines are joined by a blank. It also sets an empty Expire_Based_On to
// "Days" and renames "England" to "United Kingdom" in the editor itself, flagging both in the
// returned corrections.
TEST(GetValues, DescriptionsAndCorrections) {
    testing::SessionFixture f;
    support::WriteFile(f.states, "TX\r\nTexas");
    ProductRecord& e = f.session.Editor;
    e.English.Keywords = "k1,k2,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,k13";
    e.English.Desc250 = {"one", "two"};
    e.DescriptionTabs.push_back({"German", "a, b", "kurz", "", {"x", "y"}, {}, {}});
    e.Country = "England";
    e.State_Province = "TX";
    const EditorCorrections corrections = f.session.GetValues();
    const ProductValues& v = f.session.Values;
    ASSERT_EQ(v.Descriptions.size(), 2u);
    EXPECT_EQ(v.Descriptions[0].Language, "English");
    EXPECT_EQ(v.Descriptions[0].Keywords, "k1,k2,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12");
    EXPECT_EQ(v.Descriptions[0].Desc250, "one two");
    EXPECT_EQ(v.Descriptions[1].Language, "German");
    EXPECT_EQ(v.Descriptions[1].Desc250, "x y");
    EXPECT_EQ(v.Descriptions[1].Keywords, "a, b");
    EXPECT_TRUE(corrections.ExpireBasedOnSelected);
    EXPECT_EQ(e.Expire_Based_On, "Days");
    EXPECT_EQ(v.Expire_Based_On, "Days");
    EXPECT_TRUE(corrections.CountryStateChanged);
    EXPECT_EQ(e.Country, "United Kingdom");
    EXPECT_EQ(e.State_Province, "TX");  // only a US state is looked up

    // A product without an HTTP download after one with it.
    e.Primary_Download_URL = "http://a.test/x";
    f.session.GetValues();
    EXPECT_EQ(f.session.Values.Download_HTTP_URL, "http://a.test/x");
    f.session.ClearProgramData();
    f.session.GetValues();
    EXPECT_EQ(f.session.Values.Download_HTTP_URL, "");
}

}  // namespace
}  // namespace product
