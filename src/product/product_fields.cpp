#include "product/product_fields.h"

#include <algorithm>
#include <array>

namespace product {

namespace {

using R = ProductRecord;
using K = FieldKind;
using F = FieldFile;
using T = RuleTest;

// The editor pages, by their captions; the category fields have a dialog of their own.
constexpr const char* kProgram = "Program";
constexpr const char* kAdditional = "Additional";
constexpr const char* kCompany = "Author and Company";
constexpr const char* kUrl = "URL and File";
constexpr const char* kAffiliates = "Affiliates";
constexpr const char* kRegistration = "Registration code";
constexpr const char* kBackLink = "Back link";
constexpr const char* kCategory = "Category";

// A row as written below: the field, then what the chain adds to it.
class Row {
    // Defined before its callers: a constant expression may only call a template whose
    // definition the compiler has already seen.
    template <typename Value>
    constexpr Row With(Value ProductField::*member, Value value) const {
        Row row = *this;
        row.Field.*member = value;
        return row;
    }

  public:
    ProductField Field;

    constexpr operator ProductField() const { return Field; }
    constexpr Row Visit(int at, int again = kNotVisited) const {
        return With(&ProductField::Visit, at).With(&ProductField::VisitAgain, again);
    }
    constexpr Row NotVisited() const { return Visit(kNotVisited); }
    constexpr Row Rules(FieldRules rules) const { return With(&ProductField::Rules, rules); }
    constexpr Row Keep(const char* chars) const { return With(&ProductField::Keep, chars); }
    constexpr Row OptionalUrl() const { return With(&ProductField::OptionalUrl, true); }
    // The PAD file holds it under another name, or does not hold it.
    constexpr Row PadAs(const char* pad) const { return With(&ProductField::Pad, pad); }
    constexpr Row NoPad() const { return PadAs(nullptr); }
};

constexpr Row Text(const char* tag, std::string R::*member, F file, int line, const char* page,
                   bool kept = false) {
    return {
        {tag, K::Text, member, nullptr, nullptr, nullptr, nullptr, file, line, kept, page, tag}};
}
constexpr Row List(const char* tag, std::string R::*member, const Entries& (*entries)(), F file,
                   int line, const char* page, K kind = K::List) {
    return {{tag, kind, member, nullptr, nullptr, nullptr, entries, file, line, false, page, tag}};
}
constexpr Row Year(const char* tag, std::string R::*member, int line) {
    return {{tag, K::Year, member, nullptr, nullptr, nullptr, nullptr, F::Product, line, false,
             kProgram, tag}};
}
constexpr Row Flag(const char* tag, bool R::*member, F file, int line, const char* page) {
    return {
        {tag, K::Flag, nullptr, member, nullptr, nullptr, nullptr, file, line, false, page, tag}};
}
constexpr Row Block(const char* tag, platform::Lines R::*member, int line) {
    return {{tag, K::Block, nullptr, nullptr, member, nullptr, nullptr, F::Product, line, false,
             kAdditional, tag}};
}
constexpr Row Ticks(const char* tag, std::vector<std::string> R::*member, int line) {
    return {{tag, K::Ticks, nullptr, nullptr, nullptr, member, nullptr, F::Product, line, false,
             kProgram, tag}};
}

// The rules' texts. "https://" counts wherever "http://" does.
constexpr const char* kDigits = "1234567890";
constexpr const char* kHttp = "http://|https://";
constexpr const char* kHttpOrFtp = "http://|https://|ftp://";
constexpr const char* kUrlMessage = "A URL must begin with http://";
constexpr const char* kUrlOrFtpMessage = "A URL must begin with http:// or ftp://";
constexpr const char* kRequired = "A required field can not be empty.";
constexpr const char* kDownloads = ".exe|.zip|.msi|.dmg|.sit";
constexpr const char* kDownloadMessage =
    "A downloadable file must be in ZIP, EXE, MSI, DMG or SIT format.";
constexpr const char* kEmailFormat = "Incorrect E-Mail format";

constexpr FieldRules kSizeRules = {{T::Empty, "", "The field must not be empty."}};
constexpr FieldRules kScreenshotRules = {
    {T::BeginsWithNone, kHttp, kUrlMessage},
    {T::EndsWithNone, ".gif|.png|.jpg|.jpeg", "A screenshot must be in JPG, PNG or GIF format."}};
constexpr FieldRules kDownloadRules = {{T::BeginsWithNone, kHttpOrFtp, kUrlOrFtpMessage},
                                       {T::EndsWithNone, kDownloads, kDownloadMessage}};
constexpr FieldRules kLocalFileRules = {{T::Empty, "", kRequired},
                                        {T::NoFile, "", "File cannot be found."}};
constexpr FieldRules kCommissionRules = {
    {T::NotConsisting, kDigits, "Affiliate commission percent must be a numeric value."},
    {T::Empty, "", "Affiliate commission percent cannot be empty."}};
constexpr FieldRules Email(const char* required) {
    return {{T::Empty, "", required}, {T::Lacks, "@", kEmailFormat}, {T::Lacks, ".", kEmailFormat}};
}
constexpr FieldRules Required(const char* message) {
    return {{T::Empty, "", message}};
}
constexpr FieldRules Chosen(const char* unchosen, const char* message) {
    return {{T::Is, unchosen, message}};
}
constexpr FieldRules Consisting(const char* chars, const char* message) {
    return {{T::NotConsisting, chars, message}};
}

// Line numbers count within each file; "product.dat" writes its edit date and import marks
// between its heading and the rest. Visit counts the whole-form check's own order from 1, not
// the editor's: a new field takes the place after the last. The order's places that are no
// row (the description tabs, the accounts' default login and password) are in
// field_rules.cpp.
constexpr ProductField kFields[] = {
    // "Program"
    Text("Program_Name", &R::Program_Name, F::ProductHeading, 0, kProgram).Visit(1),
    Text("Program_Version", &R::Program_Version, F::ProductHeading, 1, kProgram)
        .Visit(3, 37)
        .Rules(Required("Product version must be entered.")),
    List("Program_Type", &R::Program_Type, ProgramTypes, F::Product, 0, kProgram)
        .Visit(4)
        .Rules(Required("Program type must be selected.")),
    List("Program_Release_Status", &R::Program_Release_Status, ReleaseStatuses, F::Product, 1,
         kProgram)
        .Visit(5)
        .Rules(Required("Release status must be selected.")),
    List("Program_Install_Support", &R::Program_Install_Support, InstallSupports, F::Product, 2,
         kProgram)
        .Visit(6)
        .Rules(Required("Install support must be selected.")),
    List("Program_Release_Day", &R::Program_Release_Day, DayEntries, F::Product, 3, kProgram)
        .Visit(7)
        .Rules(Chosen("Day", "Release day must be selected.")),
    List("Program_Release_Month", &R::Program_Release_Month, MonthEntries, F::Product, 4, kProgram)
        .Visit(8)
        .Rules(Chosen("Month", "Release month must be selected.")),
    Year("Program_Release_Year", &R::Program_Release_Year, 5)
        .Visit(9)
        .Rules(Chosen("Year", "Release year must be selected.")),
    Text("Program_Cost_Dollars", &R::Program_Cost_Dollars, F::Product, 6, kProgram)
        .Visit(10)
        .Rules(Consisting(
            "1234567890.,",
            "A numeric value must be entered into the price field without the dollar sign ($).")),
    Text("Program_Cost_Other", &R::Program_Cost_Other, F::Product, 7, kProgram)
        .Visit(11)
        .Rules(Consisting(
            "1234567890.",
            "A numeric value must be entered into the price field without the currency.")),
    List("Program_Cost_Other_Code", &R::Program_Cost_Other_Code, CurrencyCodes, F::Product, 8,
         kProgram)
        .Visit(12)
        .Rules({{T::NoCurrency, "", "A currency code must be selected."}}),
    Flag("Has_Expire_Info", &R::Has_Expire_Info, F::Product, 9, kProgram).Visit(13),
    Text("Expire_Count", &R::Expire_Count, F::Product, 10, kProgram).Visit(14),
    List("Expire_Based_On", &R::Expire_Based_On, ExpireBasedOnEntries, F::Product, 11, kProgram)
        .Visit(15)
        .Rules({{T::NoExpireBasis, "",
                 "You should choose what expire is based on: Days, Uses or Either/Or."}}),
    List("Expire_Day", &R::Expire_Day, DayEntries, F::Product, 12, kProgram).Visit(16),
    List("Expire_Month", &R::Expire_Month, MonthEntries, F::Product, 13, kProgram).Visit(17),
    Year("Expire_Year", &R::Expire_Year, 14).Visit(18),
    Text("Expire_Other_Info", &R::Expire_Other_Info, F::Product, 15, kProgram).Visit(19),
    Flag("Includes_JAVA_VM", &R::Includes_JAVA_VM, F::Product, 16, kProgram).NotVisited(),
    Flag("Includes_VB_Runtime", &R::Includes_VB_Runtime, F::Product, 17, kProgram).NotVisited(),
    Flag("Includes_DirectX", &R::Includes_DirectX, F::Product, 18, kProgram).NotVisited(),
    Text("Filename_Generic", &R::Filename_Generic, F::Product, 19, kProgram)
        .Visit(20)
        .Rules(Required("The Generic File Name can not be empty.")),
    Text("Filename_Long", &R::Filename_Long, F::Product, 20, kProgram).Visit(21),
    Text("Filename_Versioned", &R::Filename_Versioned, F::Product, 21, kProgram).Visit(22),
    Text("Filename_Previous", &R::Filename_Previous, F::Product, 22, kProgram).Visit(23),
    Text("File_Size_Bytes", &R::File_Size_Bytes, F::Product, 23, kProgram)
        .Visit(24)
        .Keep(kDigits)
        .Rules(kSizeRules),
    Text("File_Size_K", &R::File_Size_K, F::Product, 24, kProgram)
        .Visit(25)
        .Keep(kDigits)
        .Rules(kSizeRules),
    Text("File_Size_MB", &R::File_Size_MB, F::Product, 25, kProgram)
        .Visit(26)
        .Keep("1234567890.,")
        .Rules(kSizeRules),
    Ticks("Program_OS_Support", &R::Program_OS_Support, 26)
        .Visit(27)
        .Rules({{T::NoTick, "", "At least one operating system must be selected."}}),
    Ticks("Program_Language", &R::Program_Language, 27)
        .Visit(28)
        .Rules({{T::NoTick, "", "At least one language must be selected."}}),
    Text("Program_System_Requirements", &R::Program_System_Requirements, F::Product, 28, kProgram)
        .Visit(29),
    Text("Program_Limitations", &R::Program_Limitations, F::Product, 29, kProgram)
        .Visit(30)
        .PadAs("Limitations"),
    // "Additional"
    Block("Program_Change_Info", &R::Program_Change_Info, 30).Visit(31),
    Block("Program_Awards", &R::Program_Awards, 31).Visit(32).NoPad(),
    Block("Distribution_Permissions", &R::Distribution_Permissions, 32).Visit(33),
    Block("EULA", &R::EULA, 33).Visit(34),
    // "Author and Company"
    Text("Contact_First_Name", &R::Contact_First_Name, F::Company, 8, kCompany).Visit(52),
    Text("Contact_Last_Name", &R::Contact_Last_Name, F::Company, 9, kCompany).Visit(53),
    Text("Contact_Email", &R::Contact_Email, F::Company, 10, kCompany)
        .Visit(54)
        .Rules(Email("Contact E-Mail must be entered.")),
    Text("Author_First_Name", &R::Author_First_Name, F::Company, 11, kCompany).Visit(55),
    Text("Author_Last_Name", &R::Author_Last_Name, F::Company, 12, kCompany).Visit(56),
    Text("Author_Email", &R::Author_Email, F::Company, 13, kCompany)
        .Visit(57)
        .Rules(Email("Author E-Mail must be entered.")),
    Flag("ASP_Member", &R::ASP_Member, F::Company, 21, kCompany).NotVisited(),
    Text("ASP_Member_Number", &R::ASP_Member_Number, F::Company, 22, kCompany).Visit(58),
    Flag("TPA_Member", &R::TPA_Member, F::Company, 23, kCompany).NotVisited(),
    Text("TPA_Member_ID", &R::TPA_Member_ID, F::Company, 24, kCompany).Visit(59),
    Text("Company_Name", &R::Company_Name, F::Company, 0, kCompany).Visit(36),
    Text("Address_1", &R::Address_1, F::Company, 1, kCompany).Visit(38),
    Text("Address_2", &R::Address_2, F::Company, 2, kCompany).Visit(39),
    Text("City_Town", &R::City_Town, F::Company, 3, kCompany).Visit(40),
    Text("State_Province", &R::State_Province, F::Company, 4, kCompany).Visit(41),
    Text("Zip_Postal_Code", &R::Zip_Postal_Code, F::Company, 5, kCompany).Visit(42),
    Text("Country", &R::Country, F::Company, 6, kCompany).Visit(43),
    Text("Company_WebSite_URL", &R::Company_WebSite_URL, F::Company, 7, kCompany)
        .Visit(44)
        .Rules({{T::Empty, "", "A Company URL must be entered."},
                {T::BeginsWithNone, kHttp, kUrlMessage}}),
    Text("General_Email", &R::General_Email, F::Company, 14, kCompany)
        .Visit(45)
        .Rules(Email("General E-Mail must be entered.")),
    Text("Support_Email", &R::Support_Email, F::Company, 15, kCompany)
        .Visit(46)
        .Rules(Email("Support E-Mail must be entered.")),
    Text("Sales_Email", &R::Sales_Email, F::Company, 16, kCompany)
        .Visit(47)
        .Rules(Email("Sales E-Mail must be entered.")),
    Text("General_Phone", &R::General_Phone, F::Company, 17, kCompany).Visit(48),
    Text("Support_Phone", &R::Support_Phone, F::Company, 18, kCompany).Visit(49),
    Text("Sales_Phone", &R::Sales_Phone, F::Company, 19, kCompany).Visit(50),
    Text("Fax_Phone", &R::Fax_Phone, F::Company, 20, kCompany).Visit(51),
    // "URL and File"
    Text("Application_Info_URL", &R::Application_Info_URL, F::Urls, 0, kUrl)
        .Visit(60)
        .Rules({{T::Empty, "", kRequired}, {T::BeginsWithNone, kHttp, kUrlMessage}}),
    Text("Application_Order_URL", &R::Application_Order_URL, F::Urls, 1, kUrl)
        .Visit(61)
        .OptionalUrl()
        .Rules({{T::BeginsWithNone, kHttp, "A URL must begin with http:// or https://"}}),
    Text("Application_Screenshot_URL", &R::Application_Screenshot_URL, F::Urls, 2, kUrl)
        .Visit(62)
        .OptionalUrl()
        .Rules(kScreenshotRules),
    Text("Application_Small_Screenshot_URL", &R::Application_Small_Screenshot_URL, F::Urls, 3, kUrl)
        .Visit(88)
        .OptionalUrl()
        .Rules(kScreenshotRules)
        .NoPad(),
    Text("Application_Icon_URL", &R::Application_Icon_URL, F::Urls, 4, kUrl)
        .Visit(63)
        .OptionalUrl()
        .Rules({{T::BeginsWithNone, kHttp, kUrlMessage},
                {T::EndsWithNone, ".gif|.jpg|.jpeg", "An icon must be in GIF or JPG format."}}),
    Text("Application_XML_File_URL", &R::Application_XML_File_URL, F::Urls, 5, kUrl)
        .Visit(64)
        .Rules(
            {{T::Empty, "", kRequired},
             {T::BeginsWithNone, kHttp, kUrlMessage},
             {T::EndsWithNone, ".xml", "A PAD file is an XML file and must have .xml extention."}}),
    Text("Primary_Download_URL", &R::Primary_Download_URL, F::Urls, 6, kUrl)
        .Visit(65)
        .Rules({{T::Empty, "", kRequired},
                {T::BeginsWithNone, kHttpOrFtp, kUrlOrFtpMessage},
                {T::EndsWithNone, kDownloads, kDownloadMessage}}),
    Text("Secondary_Download_URL", &R::Secondary_Download_URL, F::Urls, 7, kUrl)
        .Visit(66)
        .OptionalUrl()
        .Rules(kDownloadRules),
    Text("Additional_Download_URL_1", &R::Additional_Download_URL_1, F::Urls, 8, kUrl)
        .Visit(67)
        .OptionalUrl()
        .Rules(kDownloadRules),
    Text("Additional_Download_URL_2", &R::Additional_Download_URL_2, F::Urls, 9, kUrl)
        .Visit(68)
        .OptionalUrl()
        .Rules(kDownloadRules),
    Text("Upload_File_Location", &R::Upload_File_Location, F::Urls, 10, kUrl, true)
        .Visit(69)
        .Rules(kLocalFileRules)
        .NoPad(),
    Text("Upload_PAD_Location", &R::Upload_PAD_Location, F::Urls, 11, kUrl, true)
        .Visit(70)
        .Rules(kLocalFileRules)
        .NoPad(),
    Text("Upload_Icon_Location", &R::Upload_Icon_Location, F::Urls, 12, kUrl, true)
        .Visit(71)
        .NoPad(),
    Text("Upload_Screenshot_Location", &R::Upload_Screenshot_Location, F::Urls, 13, kUrl, true)
        .Visit(72)
        .NoPad(),
    // "Affiliates"; clearing keeps the two company IDs as well, in ClearFields. The check of
    // the whole form passes the commissions by: they are checked when left or edited.
    Text("RegNowAff", &R::RegNowAff, F::Affiliate, 0, kAffiliates, true)
        .Visit(73, 81)
        .Rules(Consisting("1234567890-", "A RegNow Product ID must be entered in xxxx-x format."))
        .PadAs("Affiliates_Regnow_Product_ID"),
    Text("RegNowCommission", &R::RegNowCommission, F::Affiliate, 1, kAffiliates, true)
        .NotVisited()
        .Rules(kCommissionRules)
        .PadAs("Affiliates_Regnow_Maximum_Commission_Rate"),
    Text("RegSoftAff", &R::RegSoftAff, F::Affiliate, 5, kAffiliates, true)
        .Visit(74, 82)
        .Rules(Consisting(kDigits, "A RegSoft Product ID must be entered in xxxxxxx format."))
        .PadAs("Affiliates_Regsoft_Product_ID"),
    Text("RegSoftCommission", &R::RegSoftCommission, F::Affiliate, 6, kAffiliates, true)
        .NotVisited()
        .Rules(kCommissionRules)
        .PadAs("Affiliates_Regsoft_Maximum_Commission_Rate"),
    Text("ShareItAff", &R::ShareItAff, F::Affiliate, 2, kAffiliates, true)
        .Visit(83)
        .Rules(Consisting(kDigits, "A ShareIt! Product ID must be entered in xxxxxxx format."))
        .PadAs("Affiliates_ShareIt_Product_ID"),
    Text("ShareItCompanyAff", &R::ShareItCompanyAff, F::Affiliate, 3, kAffiliates)
        .Visit(84)
        .Rules(Consisting(kDigits, "A ShareIt! Company ID must be entered in xxxxx format."))
        .PadAs("Affiliates_ShareIt_Vendor_ID"),
    Text("ShareItCommission", &R::ShareItCommission, F::Affiliate, 4, kAffiliates, true)
        .NotVisited()
        .Rules(kCommissionRules)
        .PadAs("Affiliates_ShareIt_Maximum_Commission_Rate"),
    Text("ESellerateAff", &R::ESellerateAff, F::Affiliate, 7, kAffiliates, true)
        .NotVisited()
        .Rules(Consisting("SKU1234567890",
                          "A eSellerate Product ID must be entered in SKUxxxxxxxxx format."))
        .PadAs("Affiliates_eSellerate_Product_ID"),
    Text("ESellerateCompanyAff", &R::ESellerateCompanyAff, F::Affiliate, 8, kAffiliates)
        .Visit(75, 85)
        .Rules(Consisting("SRT1234567890",
                          "A eSellerate Company ID must be entered in STRxxxxxxxxx format."))
        .PadAs("Affiliates_eSellerate_Vendor_ID"),
    Text("ESellerateCommission", &R::ESellerateCommission, F::Affiliate, 9, kAffiliates, true)
        .NotVisited()
        .Rules(kCommissionRules)
        .PadAs("Affiliates_eSellerate_Maximum_Commission_Rate"),
    // "Registration code"
    Row{{"Code_Type", K::Option, &R::Code_Type, nullptr, nullptr, nullptr, CodeTypes, F::RegKey, 0,
         true, kRegistration, nullptr}}
        .NotVisited(),
    Text("Single_Registration_Code", &R::Single_Registration_Code, F::RegKey, 1, kRegistration,
         true)
        .NotVisited()
        .NoPad(),
    Text("Registration_Name", &R::Registration_Name, F::RegKey, 2, kRegistration, true)
        .NotVisited()
        .NoPad(),
    Text("Registration_Code", &R::Registration_Code, F::RegKey, 3, kRegistration, true)
        .NotVisited()
        .NoPad(),
    Text("Complex_Code", &R::Complex_Code, F::RegKey, 4, kRegistration, true).NotVisited().NoPad(),
    Text("WinPicks_Code", &R::WinPicks_Code, F::RegKey, 5, kRegistration, true)
        .NotVisited()
        .NoPad(),
    Text("FDepot_Code", &R::FDepot_Code, F::RegKey, 6, kRegistration, true).NotVisited().NoPad(),
    // "Back link"
    Text("Links_Page", &R::Links_Page, F::Affiliate, 10, kBackLink, true)
        .Visit(2)
        .OptionalUrl()
        .Rules({{T::BeginsWithNone, kHttp, kUrlMessage}})
        .NoPad(),
    // "Category"
    List("PAD_Specific_Category", &R::PAD_Specific_Category, SpecificCategories, F::Category, 0,
         kCategory, K::ListAnyCase)
        .Visit(78)
        .Rules(Required("PAD File Specific Category must be selected."))
        .PadAs("Program_Specific_Category"),
    Text("PAD_Categories", &R::PAD_Categories, F::Category, 1, kCategory)
        .Visit(80)
        .Rules(Required("PAD File Categories must be entered."))
        .PadAs("Program_Categories"),
    List("Program_Category_Class", &R::Program_Category_Class, CategoryClasses, F::Category, 2,
         kCategory, K::ListAnyCase)
        .Visit(79),
};

}  // namespace

std::span<const ProductField> ProductFields() {
    return kFields;
}

const std::vector<const ProductField*>& FieldsOfFile(FieldFile file) {
    static const auto files = [] {
        constexpr auto kFiles = static_cast<std::size_t>(FieldFile::Category) + 1;
        std::array<std::vector<const ProductField*>, kFiles> byFile;
        for (const ProductField& field : kFields)
            byFile[static_cast<std::size_t>(field.File)].push_back(&field);
        for (auto& fields : byFile) {
            std::stable_sort(
                fields.begin(), fields.end(),
                [](const ProductField* a, const ProductField* b) { return a->Line < b->Line; });
        }
        return byFile;
    }();
    return files[static_cast<std::size_t>(file)];
}

const ProductField* FindProductField(std::string_view tag) {
    for (const ProductField& field : kFields) {
        if (tag == field.Tag)
            return &field;
    }
    return nullptr;
}

bool IsSingleLineText(const ProductField& field) {
    return field.Kind == FieldKind::Text || field.Kind == FieldKind::List ||
           field.Kind == FieldKind::ListAnyCase || field.Kind == FieldKind::Year;
}

void ClearSomeFields(ProductRecord& record) {
    ProductRecord kept = record;
    ClearFields(record);
    for (const ProductField& field : ProductFields()) {
        if (!field.Kept)
            continue;
        if (field.Text)
            record.*field.Text = kept.*field.Text;
        if (field.Flag)
            record.*field.Flag = kept.*field.Flag;
        if (field.Block)
            record.*field.Block = kept.*field.Block;
    }
}

}  // namespace product
