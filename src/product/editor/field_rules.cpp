#include "product/editor/field_rules.h"

#include <filesystem>
#include <system_error>

#include "platform/files/path_case.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_helpers.h"
#include "product/description_languages.h"
#include "product/file_sizes.h"
#include "product/product_fields.h"

namespace product {

namespace {

constexpr const char* kDigits = "1234567890";

// What one rule tests; the rule fails when its test holds.
enum class Test {
    Empty,           // the text is empty
    Lacks,           // the text does not contain Arg, ignoring case
    Is,              // the text equals Arg
    BeginsWithNone,  // the text begins with none of the "|"-separated Arg, ignoring case
    EndsWithNone,    // the text ends with none of the "|"-separated Arg, ignoring case
    NotConsisting,   // a character of the text is not in Arg
    ShorterThan,     // fewer characters than the number Arg
    NoFile,          // no file at the path
    NoText,          // multi-line: no line, or one empty line
    OverLimit,       // multi-line: more characters than the number Arg
    NoTick,          // a check list with nothing ticked
    NoCurrency,      // a price in another currency without its currency code
    NoExpireBasis,   // expire info ticked without what it is based on
};

// Whether the test reads the field's single-line text; such a rule passes a field that has
// none here (a tab beyond the last, no accounts). The others read their own values.
constexpr bool ReadsText(Test test) {
    switch (test) {
        case Test::Empty:
        case Test::Lacks:
        case Test::Is:
        case Test::BeginsWithNone:
        case Test::EndsWithNone:
        case Test::NotConsisting:
        case Test::ShorterThan:
        case Test::NoFile:
            return true;
        case Test::NoText:
        case Test::OverLimit:
        case Test::NoTick:
        case Test::NoCurrency:
        case Test::NoExpireBasis:
            return false;
    }
    return false;
}

struct Rule {
    const char* Field;
    Test Check;
    const char* Arg;
    const char* Message;
};

// Every rule, in the order in which a field's rules run: the first that fails gives the
// message. Fields without a row always pass. "https://" counts wherever "http://" does.
constexpr const char* kHttp = "http://|https://";
constexpr const char* kUrlMessage = "A URL must begin with http://";
constexpr const char* kRequired = "A required field can not be empty.";
constexpr const char* kDownloads = ".exe|.zip|.msi|.dmg|.sit";
constexpr const char* kDownloadMessage =
    "A downloadable file must be in ZIP, EXE, MSI, DMG or SIT format.";
constexpr const char* kEmailFormat = "Incorrect E-Mail format";
constexpr const char* kCommission = "Affiliate commission percent must be a numeric value.";
constexpr const char* kCommissionEmpty = "Affiliate commission percent cannot be empty.";
constexpr const char* kLoginChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890_";

const Rule kRules[] = {
    {"Keywords", Test::Empty, "", "Keywords must be entered."},
    {"Keywords", Test::Lacks, ",", "Keywords must be separated with commas."},
    {"Keywords", Test::Is, ",", "Keywords must be separated with commas."},
    {"Char_Desc_45", Test::Empty, "", "45 Chars Description must be entered."},
    {"Char_Desc_80", Test::Empty, "", "80 Chars Description must be entered."},
    {"Char_Desc_250", Test::NoText, "", "250 Chars Description must be entered."},
    {"Char_Desc_250", Test::OverLimit, "250", "The description must not exceed 250 characters."},
    {"Char_Desc_450", Test::NoText, "", "450 Chars Description must be entered."},
    {"Char_Desc_450", Test::OverLimit, "450", "The description must not exceed 450 characters."},
    {"Char_Desc_2000", Test::NoText, "", "2000 Chars Description must be entered."},
    {"Char_Desc_2000", Test::OverLimit, "2000", "The description must not exceed 2000 characters."},
    {"RegNowCommission", Test::NotConsisting, kDigits, kCommission},
    {"RegNowCommission", Test::Empty, "", kCommissionEmpty},
    {"RegSoftCommission", Test::NotConsisting, kDigits, kCommission},
    {"RegSoftCommission", Test::Empty, "", kCommissionEmpty},
    {"ShareItCommission", Test::NotConsisting, kDigits, kCommission},
    {"ShareItCommission", Test::Empty, "", kCommissionEmpty},
    {"ESellerateCommission", Test::NotConsisting, kDigits, kCommission},
    {"ESellerateCommission", Test::Empty, "", kCommissionEmpty},
    {"Program_Version", Test::Empty, "", "Product version must be entered."},
    {"Filename_Generic", Test::Empty, "", "The Generic File Name can not be empty."},
    {"Program_Type", Test::Empty, "", "Program type must be selected."},
    {"Program_Release_Status", Test::Empty, "", "Release status must be selected."},
    {"Program_Install_Support", Test::Empty, "", "Install support must be selected."},
    {"Program_Release_Day", Test::Is, "Day", "Release day must be selected."},
    {"Program_Release_Month", Test::Is, "Month", "Release month must be selected."},
    {"Program_Release_Year", Test::Is, "Year", "Release year must be selected."},
    {"Program_Cost_Dollars", Test::NotConsisting, "1234567890.,",
     "A numeric value must be entered into the price field without the dollar sign ($)."},
    {"Program_Cost_Other", Test::NotConsisting, "1234567890.",
     "A numeric value must be entered into the price field without the currency."},
    {"Program_Cost_Other_Code", Test::NoCurrency, "", "A currency code must be selected."},
    {"Expire_Based_On", Test::NoExpireBasis, "",
     "You should choose what expire is based on: Days, Uses or Either/Or."},
    {"File_Size_Bytes", Test::Empty, "", "The field must not be empty."},
    {"File_Size_K", Test::Empty, "", "The field must not be empty."},
    {"File_Size_MB", Test::Empty, "", "The field must not be empty."},
    {"Program_OS_Support", Test::NoTick, "", "At least one operating system must be selected."},
    {"Program_Language", Test::NoTick, "", "At least one language must be selected."},
    {"Application_Info_URL", Test::Empty, "", kRequired},
    {"Application_Info_URL", Test::BeginsWithNone, kHttp, kUrlMessage},
    {"Links_Page", Test::BeginsWithNone, kHttp, kUrlMessage},
    {"Application_Order_URL", Test::BeginsWithNone, kHttp,
     "A URL must begin with http:// or https://"},
    {"Application_Screenshot_URL", Test::BeginsWithNone, kHttp, kUrlMessage},
    {"Application_Screenshot_URL", Test::EndsWithNone, ".gif|.png|.jpg|.jpeg",
     "A screenshot must be in JPG, PNG or GIF format."},
    {"Application_Small_Screenshot_URL", Test::BeginsWithNone, kHttp, kUrlMessage},
    {"Application_Small_Screenshot_URL", Test::EndsWithNone, ".gif|.png|.jpg|.jpeg",
     "A screenshot must be in JPG, PNG or GIF format."},
    {"Application_Icon_URL", Test::BeginsWithNone, kHttp, kUrlMessage},
    {"Application_Icon_URL", Test::EndsWithNone, ".gif|.jpg|.jpeg",
     "An icon must be in GIF or JPG format."},
    {"Application_XML_File_URL", Test::Empty, "", kRequired},
    {"Application_XML_File_URL", Test::BeginsWithNone, kHttp, kUrlMessage},
    {"Application_XML_File_URL", Test::EndsWithNone, ".xml",
     "A PAD file is an XML file and must have .xml extention."},
    {"Primary_Download_URL", Test::Empty, "", kRequired},
    {"Primary_Download_URL", Test::BeginsWithNone, "http://|https://|ftp://",
     "A URL must begin with http:// or ftp://"},
    {"Primary_Download_URL", Test::EndsWithNone, kDownloads, kDownloadMessage},
    {"Secondary_Download_URL", Test::BeginsWithNone, "http://|https://|ftp://",
     "A URL must begin with http:// or ftp://"},
    {"Secondary_Download_URL", Test::EndsWithNone, kDownloads, kDownloadMessage},
    {"Additional_Download_URL_1", Test::BeginsWithNone, "http://|https://|ftp://",
     "A URL must begin with http:// or ftp://"},
    {"Additional_Download_URL_1", Test::EndsWithNone, kDownloads, kDownloadMessage},
    {"Additional_Download_URL_2", Test::BeginsWithNone, "http://|https://|ftp://",
     "A URL must begin with http:// or ftp://"},
    {"Additional_Download_URL_2", Test::EndsWithNone, kDownloads, kDownloadMessage},
    {"Upload_File_Location", Test::Empty, "", kRequired},
    {"Upload_File_Location", Test::NoFile, "", "File cannot be found."},
    {"Upload_PAD_Location", Test::Empty, "", kRequired},
    {"Upload_PAD_Location", Test::NoFile, "", "File cannot be found."},
    {"Company_WebSite_URL", Test::Empty, "", "A Company URL must be entered."},
    {"Company_WebSite_URL", Test::BeginsWithNone, kHttp, kUrlMessage},
    {"General_Email", Test::Empty, "", "General E-Mail must be entered."},
    {"General_Email", Test::Lacks, "@", kEmailFormat},
    {"General_Email", Test::Lacks, ".", kEmailFormat},
    {"Support_Email", Test::Empty, "", "Support E-Mail must be entered."},
    {"Support_Email", Test::Lacks, "@", kEmailFormat},
    {"Support_Email", Test::Lacks, ".", kEmailFormat},
    {"Sales_Email", Test::Empty, "", "Sales E-Mail must be entered."},
    {"Sales_Email", Test::Lacks, "@", kEmailFormat},
    {"Sales_Email", Test::Lacks, ".", kEmailFormat},
    {"Contact_Email", Test::Empty, "", "Contact E-Mail must be entered."},
    {"Contact_Email", Test::Lacks, "@", kEmailFormat},
    {"Contact_Email", Test::Lacks, ".", kEmailFormat},
    {"Author_Email", Test::Empty, "", "Author E-Mail must be entered."},
    {"Author_Email", Test::Lacks, "@", kEmailFormat},
    {"Author_Email", Test::Lacks, ".", kEmailFormat},
    {"RegNowAff", Test::NotConsisting, "1234567890-",
     "A RegNow Product ID must be entered in xxxx-x format."},
    {"RegSoftAff", Test::NotConsisting, kDigits,
     "A RegSoft Product ID must be entered in xxxxxxx format."},
    {"ShareItAff", Test::NotConsisting, kDigits,
     "A ShareIt! Product ID must be entered in xxxxxxx format."},
    {"ShareItCompanyAff", Test::NotConsisting, kDigits,
     "A ShareIt! Company ID must be entered in xxxxx format."},
    {"ESellerateCompanyAff", Test::NotConsisting, "SRT1234567890",
     "A eSellerate Company ID must be entered in STRxxxxxxxxx format."},
    {"ESellerateAff", Test::NotConsisting, "SKU1234567890",
     "A eSellerate Product ID must be entered in SKUxxxxxxxxx format."},
    {"Common_Login", Test::Empty, "", "A Default login must be set."},
    {"Common_Login", Test::ShorterThan, "5", "A Default login must have more than 4 characters."},
    {"Common_Login", Test::NotConsisting, kLoginChars,
     "A Default login must contain only alphabetic characters and numerals."},
    {"Common_Password", Test::Empty, "", "Default password must be set."},
    {"Common_Password", Test::ShorterThan, "6",
     "A Default password must have from 6 to 10 characters."},
    {"PAD_Specific_Category", Test::Empty, "", "PAD File Specific Category must be selected."},
    {"PAD_Categories", Test::Empty, "", "PAD File Categories must be entered."},
};

// Fields whose text is first reduced to the characters of a set.
struct Reduce {
    const char* Field;
    const char* Keep;
};
const Reduce kReductions[] = {
    {"File_Size_Bytes", kDigits},
    {"File_Size_K", kDigits},
    {"File_Size_MB", "1234567890.,"},
};

// Optional URLs: not examined when empty or only the scheme.
const char* const kOptionalUrls[] = {
    "Application_Screenshot_URL", "Application_Small_Screenshot_URL",
    "Application_Icon_URL",       "Secondary_Download_URL",
    "Additional_Download_URL_1",  "Additional_Download_URL_2",
    "Application_Order_URL",      "Links_Page",
};

DescriptionTab* Tab(ProductRecord& record, int tab) {
    if (tab < 0)
        return &record.English;
    if (static_cast<std::size_t>(tab) >= record.DescriptionTabs.size())
        return nullptr;
    return &record.DescriptionTabs[static_cast<std::size_t>(tab)];
}

platform::Lines* LinesField(ProductRecord& record, const FieldRef& field) {
    DescriptionTab* tab = Tab(record, field.Tab);
    if (!tab)
        return nullptr;
    if (field.Tag == "Char_Desc_250")
        return &tab->Desc250;
    if (field.Tag == "Char_Desc_450")
        return &tab->Desc450;
    if (field.Tag == "Char_Desc_2000")
        return &tab->Desc2000;
    return nullptr;
}

bool AnyOf(std::string_view text, std::string_view alternatives, bool begins) {
    std::size_t start = 0;
    while (start <= alternatives.size()) {
        std::size_t end = alternatives.find('|', start);
        if (end == std::string_view::npos)
            end = alternatives.size();
        const std::string_view item = alternatives.substr(start, end - start);
        if (begins ? platform::StartsWithNoCase(text, item) : platform::EndsWithNoCase(text, item))
            return true;
        start = end + 1;
    }
    return false;
}

bool DefaultFileExists(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(platform::FindPathIgnoringCase(path), error);
}

bool NoLines(const platform::Lines& lines) {
    return lines.empty() || (lines.size() == 1 && lines[0].empty());
}

bool Fails(const Rule& rule, ProductRecord& record, const FieldRef& field, const std::string* text,
           const platform::Lines* lines, const CheckContext& context) {
    if (ReadsText(rule.Check) && !text)
        return false;
    const std::string empty;
    const std::string& value = text ? *text : empty;
    switch (rule.Check) {
        case Test::Empty:
            return value.empty();
        case Test::Lacks:
            return platform::AsciiUpper(value).find(platform::AsciiUpper(rule.Arg)) ==
                   std::string::npos;
        case Test::Is:
            return value == rule.Arg;
        case Test::BeginsWithNone:
            return !AnyOf(value, rule.Arg, true);
        case Test::EndsWithNone:
            return !AnyOf(value, rule.Arg, false);
        case Test::NotConsisting:
            return !platform::ConsistsOfChars(value, rule.Arg);
        case Test::ShorterThan:
            return platform::text::Utf8Length(value) <
                   static_cast<std::size_t>(std::stoi(rule.Arg));
        case Test::NoFile:
            return context.FileExists ? !context.FileExists(value) : !DefaultFileExists(value);
        case Test::NoText:
            return lines && NoLines(*lines);
        case Test::OverLimit:
            return lines && CharactersLeft(std::stoi(rule.Arg), *lines) < 0;
        case Test::NoTick:
            return field.Tag == "Program_OS_Support" ? record.Program_OS_Support.empty()
                                                     : record.Program_Language.empty();
        case Test::NoCurrency:
            return !record.Program_Cost_Other.empty() && record.Program_Cost_Other_Code.empty();
        case Test::NoExpireBasis:
            return record.Has_Expire_Info && record.Expire_Based_On.empty();
    }
    return false;
}

bool IsOptionalUrl(const std::string& tag) {
    for (const char* optional : kOptionalUrls) {
        if (tag == optional)
            return true;
    }
    return false;
}

// The whole-form order; "*" stands for every description tab's six fields.
const char* const kVisitOrder[] = {"Program_Name",
                                   "Links_Page",
                                   "Program_Version",
                                   "Program_Type",
                                   "Program_Release_Status",
                                   "Program_Install_Support",
                                   "Program_Release_Day",
                                   "Program_Release_Month",
                                   "Program_Release_Year",
                                   "Program_Cost_Dollars",
                                   "Program_Cost_Other",
                                   "Program_Cost_Other_Code",
                                   "Has_Expire_Info",
                                   "Expire_Count",
                                   "Expire_Based_On",
                                   "Expire_Day",
                                   "Expire_Month",
                                   "Expire_Year",
                                   "Expire_Other_Info",
                                   "Filename_Generic",
                                   "Filename_Long",
                                   "Filename_Versioned",
                                   "Filename_Previous",
                                   "File_Size_Bytes",
                                   "File_Size_K",
                                   "File_Size_MB",
                                   "Program_OS_Support",
                                   "Program_Language",
                                   "Program_System_Requirements",
                                   "Program_Limitations",
                                   "Program_Change_Info",
                                   "Program_Awards",
                                   "Distribution_Permissions",
                                   "EULA",
                                   "*",
                                   "Company_Name",
                                   "Program_Version",
                                   "Address_1",
                                   "Address_2",
                                   "City_Town",
                                   "State_Province",
                                   "Zip_Postal_Code",
                                   "Country",
                                   "Company_WebSite_URL",
                                   "General_Email",
                                   "Support_Email",
                                   "Sales_Email",
                                   "General_Phone",
                                   "Support_Phone",
                                   "Sales_Phone",
                                   "Fax_Phone",
                                   "Contact_First_Name",
                                   "Contact_Last_Name",
                                   "Contact_Email",
                                   "Author_First_Name",
                                   "Author_Last_Name",
                                   "Author_Email",
                                   "ASP_Member_Number",
                                   "TPA_Member_ID",
                                   "Application_Info_URL",
                                   "Application_Order_URL",
                                   "Application_Screenshot_URL",
                                   "Application_Icon_URL",
                                   "Application_XML_File_URL",
                                   "Primary_Download_URL",
                                   "Secondary_Download_URL",
                                   "Additional_Download_URL_1",
                                   "Additional_Download_URL_2",
                                   "Upload_File_Location",
                                   "Upload_PAD_Location",
                                   "Upload_Icon_Location",
                                   "Upload_Screenshot_Location",
                                   "RegNowAff",
                                   "RegSoftAff",
                                   "ESellerateCompanyAff",
                                   "Common_Login",
                                   "Common_Password",
                                   "PAD_Specific_Category",
                                   "Program_Category_Class",
                                   "PAD_Categories",
                                   "RegNowAff",
                                   "RegSoftAff",
                                   "ShareItAff",
                                   "ShareItCompanyAff",
                                   "ESellerateCompanyAff",
                                   "Common_Login",
                                   "Common_Password",
                                   "Application_Small_Screenshot_URL"};

const char* const kDescriptionFields[] = {"Keywords",      "Char_Desc_45",  "Char_Desc_80",
                                          "Char_Desc_250", "Char_Desc_450", "Char_Desc_2000"};

bool HoldsTagMarks(const std::string& text) {
    return text.find_first_of("<>") != std::string::npos;
}

}  // namespace

std::string* TextField(ProductRecord& record, const FieldRef& field) {
    if (field.Tag == "Keywords" || field.Tag == "Char_Desc_45" || field.Tag == "Char_Desc_80") {
        DescriptionTab* tab = Tab(record, field.Tab);
        if (!tab)
            return nullptr;
        return field.Tag == "Keywords"       ? &tab->Keywords
               : field.Tag == "Char_Desc_45" ? &tab->Desc45
                                             : &tab->Desc80;
    }
    for (const ProductField& text : ProductFields()) {
        if (IsSingleLineText(text) && field.Tag == text.Tag)
            return &(record.*text.Text);
    }
    return nullptr;
}

FieldCheck ExamineField(ProductRecord& record, const FieldRef& field, const CheckContext& context) {
    FieldCheck result;
    std::string* text = TextField(record, field);
    if (!text && context.OtherText)
        text = context.OtherText(field.Tag);
    const platform::Lines* lines = LinesField(record, field);
    if (field.Tag == "Upload_File_Location" && context.OperatorMode)
        return result;
    if (text) {
        for (const Reduce& reduce : kReductions) {
            // The short form of a size in megabytes may be scientific ("1.5E+02"):
            // reducing it would make another number of it.
            if (field.Tag == reduce.Field &&
                !(field.Tag == "File_Size_MB" && IsShortScientific(*text))) {
                std::string kept = platform::KeepChars(*text, reduce.Keep);
                result.Changed = kept != *text;
                *text = std::move(kept);
            }
        }
        if (HoldsTagMarks(*text)) {
            result.Message = kTagMarksMessage;
            return result;
        }
        if (IsOptionalUrl(field.Tag) &&
            (text->empty() || platform::EqualsNoCase(*text, "http://") ||
             platform::EqualsNoCase(*text, "https://")))
            return result;
    }
    for (const Rule& rule : kRules) {
        if (field.Tag != rule.Field)
            continue;
        if (Fails(rule, record, field, text, lines, context)) {
            result.Message = rule.Message;
            return result;
        }
    }
    if (field.Tag == "Program_Cost_Dollars" && text && text->find(',') != std::string::npos) {
        for (char& c : *text) {
            if (c == ',')
                c = '.';
        }
        result.Changed = true;
    }
    return result;
}

const char* FollowUpField(const std::string& tag) {
    return tag == "Program_Cost_Other" ? "Program_Cost_Other_Code" : nullptr;
}

ExamineResult ExamineErrors(ProductRecord& record, bool skipLocalFiles,
                            const CheckContext& context) {
    ExamineResult result;
    auto visit = [&](FieldRef field) {
        FieldCheck check = ExamineField(record, field, context);
        result.Visits.push_back({field, std::move(check)});
        if (const char* next = FollowUpField(field.Tag)) {
            result.Modified = true;
            FieldRef follow{next, -1};
            FieldCheck again = ExamineField(record, follow, context);
            result.Visits.push_back({std::move(follow), std::move(again)});
        }
    };
    for (const char* tag : kVisitOrder) {
        const std::string name = tag;
        if (name == "*") {
            for (int tab = -1; tab < static_cast<int>(record.DescriptionTabs.size()); ++tab) {
                for (const char* desc : kDescriptionFields)
                    visit({desc, tab});
            }
            continue;
        }
        if (skipLocalFiles && (name == "Upload_File_Location" || name == "Upload_PAD_Location"))
            continue;
        visit({name, -1});
    }
    return result;
}

std::vector<FieldRef> FieldsWithTagMarks(const ProductRecord& record) {
    std::vector<FieldRef> found;
    for (const ProductField& text : ProductFields()) {
        if (IsSingleLineText(text) && HoldsTagMarks(record.*text.Text))
            found.push_back({text.Tag, -1});
    }
    auto tab = [&](const DescriptionTab& t, int index) {
        if (HoldsTagMarks(t.Keywords))
            found.push_back({"Keywords", index});
        if (HoldsTagMarks(t.Desc45))
            found.push_back({"Char_Desc_45", index});
        if (HoldsTagMarks(t.Desc80))
            found.push_back({"Char_Desc_80", index});
    };
    tab(record.English, -1);
    for (std::size_t i = 0; i < record.DescriptionTabs.size(); ++i)
        tab(record.DescriptionTabs[i], static_cast<int>(i));
    return found;
}

}  // namespace product
