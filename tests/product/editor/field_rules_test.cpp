/*
 * Tests ExamineField, which checks one field of a ProductRecord against its rule. It may rewrite
 * the text in place and reports a message, empty on a pass, and whether the text changed. Also
 * tests ExamineErrors, which visits the whole form in one fixed order and records each visit. A
 * CheckContext supplies what the record does not hold: operator mode, a file-existence test and a
 * lookup for texts kept outside the record, such as the common login and password. The
 * table-driven tests reset the record and those outside texts for each case, and a data file gives
 * the full expected visit list for an empty product.
 */
#include "product/editor/field_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/files/tag_line_file.h"
#include "product/product_fields.h"

namespace product {
namespace {

// One single-line check: the tag, the text written into the field, the expected message, and the
// text expected after any rewrite.
struct Case {
    const char* Tag;
    const char* Input;
    const char* Message;  // "" for a pass
    const char* After;    // the value after the check; nullptr when unchanged
};

// A record whose every other field is valid, so a case sees only its own rule.
ProductRecord Record() {
    // ChoicesListsAndDescriptions shows that this code is required once Program_Cost_Other holds a
    // price.
    ProductRecord r;
    r.Program_Cost_Other_Code = "EUR";
    return r;
}

// The accounts map stands in for texts kept outside ProductRecord. OtherText hands out pointers
// into it, so a rule that rewrites through them changes this map, and a tag not in the map yields
// nullptr.
class FieldRules : public ::testing::Test {
  protected:
    CheckContext Context(bool operatorMode = false) {
        CheckContext c;
        c.OperatorMode = operatorMode;
        // Only "/here/setup.zip" exists for the check, so any other local path fails with "File
        // cannot be found."
        c.FileExists = [](const std::string& path) { return path == "/here/setup.zip"; };
        c.OtherText = [this](const std::string& tag) -> std::string* {
            auto it = accounts.find(tag);
            return it == accounts.end() ? nullptr : &it->second;
        };
        return c;
    }
    std::map<std::string, std::string> accounts{{"Common_Login", ""}, {"Common_Password", ""}};
};

TEST_F(FieldRules, SingleLineTextsByTable) {
    const Case cases[] = {
        // URLs: any case of the scheme, https wherever http is
        {"Application_Info_URL", "", "A required field can not be empty.", nullptr},
        {"Application_Info_URL", "HTTP://a.com", "", nullptr},
        {"Application_Info_URL", "https://a.com", "", nullptr},
        {"Application_Info_URL", "www.a.com", "A URL must begin with http://", nullptr},
        {"Links_Page", "", "", nullptr},
        {"Links_Page", "ftp://a.com", "A URL must begin with http://", nullptr},
        {"Company_WebSite_URL", "", "A Company URL must be entered.", nullptr},
        {"Company_WebSite_URL", "https://a.com", "", nullptr},
        {"Application_Order_URL", "HTTPS://", "", nullptr},
        {"Application_Order_URL", "a.com/buy", "A URL must begin with http:// or https://",
         nullptr},
        {"Secondary_Download_URL", "HTTP://", "", nullptr},
        {"Secondary_Download_URL", "https://", "", nullptr},
        {"Secondary_Download_URL", "http://a.com/x.rar",
         "A downloadable file must be in ZIP, EXE, MSI, DMG or SIT format.", nullptr},
        {"Secondary_Download_URL", "ftp://a.com/X.ZIP", "", nullptr},
        {"Primary_Download_URL", "", "A required field can not be empty.", nullptr},
        {"Primary_Download_URL", "https://a.com/x.DMG", "", nullptr},
        {"Primary_Download_URL", "file://x.exe", "A URL must begin with http:// or ftp://",
         nullptr},
        {"Additional_Download_URL_2", "http://a/x.sit", "", nullptr},
        {"Application_Icon_URL", "http://a/i.png", "An icon must be in GIF or JPG format.",
         nullptr},
        {"Application_Icon_URL", "http://a/i.Gif", "", nullptr},
        {"Application_Screenshot_URL", "http://a/s.JPEG", "", nullptr},
        {"Application_Screenshot_URL", "http://a/s.bmp",
         "A screenshot must be in JPG, PNG or GIF format.", nullptr},
        {"Application_Small_Screenshot_URL", "a/s.png", "A URL must begin with http://", nullptr},
        {"Application_XML_File_URL", "http://a/pad.XML", "", nullptr},
        {"Application_XML_File_URL", "http://a/pad.txt",
         "A PAD file is an XML file and must have .xml extention.", nullptr},
        // prices
        {"Program_Cost_Dollars", "9,95", "", "9.95"},
        {"Program_Cost_Dollars", "$9.95",
         "A numeric value must be entered into the price field without the dollar sign ($).",
         nullptr},
        {"Program_Cost_Other", "9,95",
         "A numeric value must be entered into the price field without the currency.", nullptr},
        {"Program_Cost_Other", "9.95", "", nullptr},
        // sizes lose what is not a number first
        {"File_Size_Bytes", "1 234 567", "", "1234567"},
        {"File_Size_Bytes", "abc", "The field must not be empty.", ""},
        {"File_Size_K", "1,206", "", "1206"},
        {"File_Size_MB", "1,18 MB", "", "1,18"},
        // e-mails
        {"General_Email", "", "General E-Mail must be entered.", nullptr},
        {"Support_Email", "a@bcom", "Incorrect E-Mail format", nullptr},
        {"Author_Email", "ab.com", "Incorrect E-Mail format", nullptr},
        {"Contact_Email", "a@b.com", "", nullptr},
        // affiliate ids and commissions
        {"RegNowAff", "1234-5", "", nullptr},
        {"RegNowAff", "12a", "A RegNow Product ID must be entered in xxxx-x format.", nullptr},
        {"ShareItCompanyAff", "12 3", "A ShareIt! Company ID must be entered in xxxxx format.",
         nullptr},
        {"ESellerateCompanyAff", "STR123", "", nullptr},
        {"ESellerateAff", "STR1", "A eSellerate Product ID must be entered in SKUxxxxxxxxx format.",
         nullptr},
        {"RegNowCommission", "", "Affiliate commission percent cannot be empty.", nullptr},
        {"ShareItCommission", "3o", "Affiliate commission percent must be a numeric value.",
         nullptr},
        // logins and passwords
        {"Common_Login", "", "A Default login must be set.", nullptr},
        {"Common_Login", "abcd", "A Default login must have more than 4 characters.", nullptr},
        {"Common_Login", "ab_c5", "", nullptr},
        {"Common_Login", "ab-cde",
         "A Default login must contain only alphabetic characters and numerals.", nullptr},
        {"Common_Password", "", "Default password must be set.", nullptr},
        {"Common_Password", "12345", "A Default password must have from 6 to 10 characters.",
         nullptr},
        {"Common_Password", "12345678901", "", nullptr},
        // the day, month and year lists
        {"Program_Release_Day", "Day", "Release day must be selected.", nullptr},
        {"Program_Release_Day", "", "", nullptr},
        {"Program_Release_Day", "32", "", nullptr},
        {"Program_Release_Month", "Month", "Release month must be selected.", nullptr},
        {"Program_Release_Year", "Year", "Release year must be selected.", nullptr},
        {"Program_Type", "", "Program type must be selected.", nullptr},
        // required texts, local files
        {"Program_Version", "", "Product version must be entered.", nullptr},
        {"Filename_Generic", "", "The Generic File Name can not be empty.", nullptr},
        {"Upload_PAD_Location", "", "A required field can not be empty.", nullptr},
        {"Upload_PAD_Location", "/gone.xml", "File cannot be found.", nullptr},
        {"Upload_File_Location", "/here/setup.zip", "", nullptr},
        {"PAD_Categories", "", "PAD File Categories must be entered.", nullptr},
        // fields without a rule; values the files could not keep
        {"Address_2", "", "", nullptr},
        {"Address_2", "a <b> c", kTagMarksMessage, nullptr},
        {"Program_Version", "2 > 1", kTagMarksMessage, nullptr},
        {"Keywords", "a,b", "", nullptr},
        {"Keywords", "a", "Keywords must be separated with commas.", nullptr},
        {"Keywords", ",", "Keywords must be separated with commas.", nullptr},
        {"Keywords", "", "Keywords must be entered.", nullptr},
        {"Char_Desc_45", "", "45 Chars Description must be entered.", nullptr},
        {"Char_Desc_80", "x>", kTagMarksMessage, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh record and fresh accounts for each case keep one case's rewrite from reaching
        // the next.
        ProductRecord record = Record();
        accounts = {{"Common_Login", ""}, {"Common_Password", ""}};
        // Tab -1 names the record's own field. A tab of 0 or more names a field of that extra
        // description tab.
        const FieldRef field{c.Tag, -1};
        // TextField gives nullptr for tags kept outside ProductRecord, here the login and
        // password, whose text then lives in accounts. at() throws if a tag is in neither place.
        std::string* text = TextField(record, field);
        if (!text)
            text = &accounts.at(c.Tag);
        *text = c.Input;
        const FieldCheck check = ExamineField(record, field, Context());
        EXPECT_EQ(check.Message, c.Message) << c.Tag << " '" << c.Input << "'";
        // With no After, the text must come back unchanged. Changed is expected only when After
        // differs from the input, so "1 234 567" becoming "1234567" counts.
        EXPECT_EQ(*text, c.After ? c.After : c.Input) << c.Tag << " '" << c.Input << "'";
        EXPECT_EQ(check.Changed, c.After != nullptr && std::string(c.After) != c.Input)
            << c.Tag << " '" << c.Input << "'";
    }
}

TEST_F(FieldRules, ChoicesListsAndDescriptions) {
    ProductRecord r = Record();
    // The currency code is required only while Program_Cost_Other holds a price. Clearing the
    // price makes an empty code pass.
    r.Program_Cost_Other = "5";
    r.Program_Cost_Other_Code = "";
    EXPECT_EQ(ExamineField(r, {"Program_Cost_Other_Code"}, Context()).Message,
              "A currency code must be selected.");
    r.Program_Cost_Other = "";
    EXPECT_TRUE(ExamineField(r, {"Program_Cost_Other_Code"}, Context()).Passed());

    EXPECT_TRUE(ExamineField(r, {"Expire_Based_On"}, Context()).Passed());
    // Expire_Based_On is checked only once Has_Expire_Info is set.
    r.Has_Expire_Info = true;
    EXPECT_EQ(ExamineField(r, {"Expire_Based_On"}, Context()).Message,
              "You should choose what expire is based on: Days, Uses or Either/Or.");

    // A list field with nothing selected fails, and one entry is enough to pass.
    EXPECT_EQ(ExamineField(r, {"Program_OS_Support"}, Context()).Message,
              "At least one operating system must be selected.");
    r.Program_Language = {"English"};
    EXPECT_TRUE(ExamineField(r, {"Program_Language"}, Context()).Passed());

    // Descriptions of an extra tab: one empty line is no text; the limit counts characters.
    r.DescriptionTabs.push_back({"German", "a,b", "x", "y", {""}, {"x"}, {}});
    // The tab's Desc250 is a single empty line, which counts as no text.
    EXPECT_EQ(ExamineField(r, {"Char_Desc_250", 0}, Context()).Message,
              "250 Chars Description must be entered.");
    // Line breaks are not counted: 200 + 51 = 251 characters exceeds the limit, while 200 + 50 =
    // 250 passes.
    r.DescriptionTabs[0].Desc250 = {std::string(200, 'a'), std::string(51, 'b')};
    EXPECT_EQ(ExamineField(r, {"Char_Desc_250", 0}, Context()).Message,
              "The description must not exceed 250 characters.");
    r.DescriptionTabs[0].Desc250 = {std::string(200, 'a'), std::string(50, 'b')};
    EXPECT_TRUE(ExamineField(r, {"Char_Desc_250", 0}, Context()).Passed());
    EXPECT_EQ(ExamineField(r, {"Char_Desc_2000", 0}, Context()).Message,
              "2000 Chars Description must be entered.");
    // An index past the last tab passes instead of failing.
    EXPECT_TRUE(ExamineField(r, {"Char_Desc_2000", 5}, Context()).Passed());  // no such tab
}

TEST_F(FieldRules, OperatorModeAndMissingAccounts) {
    ProductRecord r = Record();
    // In operator mode the file to upload may be left empty but the PAD file may not. Outside
    // operator mode both are required.
    EXPECT_TRUE(ExamineField(r, {"Upload_File_Location"}, Context(true)).Passed());
    EXPECT_EQ(ExamineField(r, {"Upload_PAD_Location"}, Context(true)).Message,
              "A required field can not be empty.");
    EXPECT_EQ(ExamineField(r, {"Upload_File_Location"}, Context(false)).Message,
              "A required field can not be empty.");
    // A default CheckContext has no way to reach the login text, and Common_Login then passes.
    EXPECT_TRUE(ExamineField(r, {"Common_Login"}, CheckContext{}).Passed());
}

// Collects the tag of each failing visit in visit order, with "#" added for an extra tab's field,
// so a tag appears once for each failure.
std::vector<std::string> Failed(const ExamineResult& result) {
    std::vector<std::string> tags;
    for (const FieldVisit& visit : result.Visits) {
        if (!visit.Check.Passed())
            tags.push_back(visit.Field.Tag + (visit.Field.Tab >= 0 ? "#" : ""));
    }
    return tags;
}

TEST_F(FieldRules, WholeFormCheckVisitsInOrder) {
    ProductRecord r = Record();
    r.RegNowCommission = "";  // examined only when left or edited
    r.ESellerateAff = "bad";
    r.DescriptionTabs.push_back({"German", "", "x", "y", {"a"}, {"b"}, {"c"}});
    r.Program_Cost_Dollars = "1,5";
    // ExamineErrors rewrites fields as it goes, so the comma in "1,5" becomes a dot in the record
    // itself.
    ExamineResult all = ExamineErrors(r, false, Context());
    EXPECT_TRUE(all.Modified);  // the currency code is treated as edited
    EXPECT_EQ(r.Program_Cost_Dollars, "1.5");
    const std::vector<std::string> failed = Failed(all);
    // The first seven failures follow the form's order of program fields.
    const std::vector<std::string> head(failed.begin(), failed.begin() + 7);
    EXPECT_EQ(head,
              (std::vector<std::string>{"Program_Version", "Program_Type", "Program_Release_Status",
                                        "Program_Install_Support", "Program_Release_Day",
                                        "Program_Release_Month", "Program_Release_Year"}));
    auto count = [&](const std::string& tag) {
        return std::count(failed.begin(), failed.end(), tag);
    };
    // Program_Version and Common_Login each fail twice, so the check reaches them twice in one
    // run.
    EXPECT_EQ(count("Program_Version"), 2);
    EXPECT_EQ(count("Common_Login"), 2);
    EXPECT_EQ(count("Keywords#"), 1);  // the German tab's keywords
    EXPECT_EQ(count("RegNowCommission"), 0);
    // A bad ESellerateAff and an empty RegNowCommission are not reported by the whole-form check.
    EXPECT_EQ(count("ESellerateAff"), 0);
    EXPECT_EQ(count("Upload_File_Location"), 1);
    EXPECT_EQ(count("Upload_PAD_Location"), 1);

    // With skipLocalFiles set, as for the PAD export, neither upload location fails.
    ExamineResult pad = ExamineErrors(r, true, Context());
    const std::vector<std::string> padFailed = Failed(pad);
    EXPECT_EQ(std::count(padFailed.begin(), padFailed.end(), "Upload_PAD_Location"), 0);
    EXPECT_EQ(std::count(padFailed.begin(), padFailed.end(), "Upload_File_Location"), 0);
}

// Every visit of the whole-form check of an empty product with a second description tab, in
// order, with what it says; the PAD export's check leaves out the files to upload.
TEST_F(FieldRules, WholeFormCheckOfAnEmptyProduct) {
    ProductRecord record;
    record.DescriptionTabs.push_back({"German", "", "", "", {}, {}, {}});
    // Each run checks a copy, so rewrites from one run cannot reach the next. Each visit prints as
    // the tag, "#tab" for an extra tab, and ": message" when it fails.
    const auto visits = [&](bool skipLocalFiles) {
        ProductRecord r = record;
        platform::Lines lines;
        for (const FieldVisit& visit : ExamineErrors(r, skipLocalFiles, Context()).Visits) {
            const std::string tab =
                visit.Field.Tab < 0 ? "" : "#" + std::to_string(visit.Field.Tab);
            const std::string line = visit.Field.Tag + tab;
            lines.push_back(visit.Check.Passed() ? line : line + ": " + visit.Check.Message);
        }
        return lines;
    };
    std::istringstream file(platform::LoadFileToString(std::filesystem::path(TARVOLEN_TEST_DATA) /
                                                       "product" / "whole_form_check.txt"));
    platform::Lines want;
    for (std::string line; std::getline(file, line);)
        want.push_back(line);
    EXPECT_EQ(visits(false), want);
    // Passing lines have no colon, so the whole line is the tag. The PAD export's list must equal
    // the file with both upload-location lines removed.
    std::erase_if(want, [](const std::string& line) {
        const std::string tag = line.substr(0, line.find(':'));
        return tag == "Upload_File_Location" || tag == "Upload_PAD_Location";
    });
    EXPECT_EQ(visits(true), want);
}

// The field table's rows and the fields kept elsewhere give one order: its places count from 1
// without a gap or a place taken twice, and every row says whether the check visits it.
TEST(WholeFormOrder, PlacesFollowOneAnotherFromOne) {
    int next = 1;
    // Positions must run 1, 2, 3 in list order. Each place's Row must be the very row
    // FindProductField returns for its tag.
    for (const VisitPlace& place : WholeFormOrder()) {
        EXPECT_EQ(place.Position, next++) << place.Tag;
        // A field of the table has its places on its row.
        EXPECT_EQ(place.Row, FindProductField(place.Tag)) << place.Tag;
    }
    // A Visit of 0 marks a row that never said where it is visited. A row marked kNotVisited must
    // not be visited a second time either.
    for (const ProductField& field : ProductFields()) {
        EXPECT_NE(field.Visit, 0) << field.Tag
                                  << ": its row does not say where the check visits it";
        if (field.Visit == kNotVisited) {
            EXPECT_EQ(field.VisitAgain, kNotVisited) << field.Tag;
        }
    }
}

TEST(FieldTagMarks, SingleLineFieldsOnly) {
    ProductRecord r;
    r.Company_Name = "A<B";
    r.English.Keywords = "x>y";
    r.EULA = {"<b>bold</b> is fine in a block"};
    r.DescriptionTabs.push_back({"German", "", "<", "", {}, {}, {}});
    // Only single-line fields are reported, so EULA's tags pass. English.Keywords is reported with
    // tab -1, and the tab's Char_Desc_45 with tab 0.
    EXPECT_EQ(FieldsWithTagMarks(r),
              (std::vector<FieldRef>{{"Company_Name", -1}, {"Keywords", -1}, {"Char_Desc_45", 0}}));
}

}  // namespace
}  // namespace product
