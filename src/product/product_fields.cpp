#include "product/product_fields.h"

#include <algorithm>
#include <array>

namespace product {

namespace {

using R = ProductRecord;
using K = FieldKind;
using F = FieldFile;

// The editor pages, by their captions; the category fields have a dialog of their own.
constexpr const char* kProgram = "Program";
constexpr const char* kAdditional = "Additional";
constexpr const char* kCompany = "Author and Company";
constexpr const char* kUrl = "URL and File";
constexpr const char* kAffiliates = "Affiliates";
constexpr const char* kRegistration = "Registration code";
constexpr const char* kBackLink = "Back link";
constexpr const char* kCategory = "Category";

constexpr ProductField Text(const char* tag, std::string R::*member, F file, int line,
                            const char* page, bool kept = false) {
    return {tag, K::Text, member, nullptr, nullptr, nullptr, nullptr, file, line, kept, page, tag};
}
constexpr ProductField List(const char* tag, std::string R::*member, const Entries& (*entries)(),
                            F file, int line, const char* page, K kind = K::List) {
    return {tag, kind, member, nullptr, nullptr, nullptr, entries, file, line, false, page, tag};
}
constexpr ProductField Year(const char* tag, std::string R::*member, int line) {
    return {tag,     K::Year,    member, nullptr, nullptr,  nullptr,
            nullptr, F::Product, line,   false,   kProgram, tag};
}
constexpr ProductField Flag(const char* tag, bool R::*member, F file, int line, const char* page) {
    return {tag, K::Flag, nullptr, member, nullptr, nullptr, nullptr, file, line, false, page, tag};
}
constexpr ProductField Block(const char* tag, platform::Lines R::*member, int line) {
    return {tag,     K::Block,   nullptr, nullptr, member,      nullptr,
            nullptr, F::Product, line,    false,   kAdditional, tag};
}
constexpr ProductField Ticks(const char* tag, std::vector<std::string> R::*member, int line) {
    return {tag,     K::Ticks,   nullptr, nullptr, nullptr,  member,
            nullptr, F::Product, line,    false,   kProgram, tag};
}

// A field the PAD file holds under another name, or does not hold.
constexpr ProductField PadAs(ProductField field, const char* pad) {
    field.Pad = pad;
    return field;
}
constexpr ProductField NoPad(ProductField field) {
    return PadAs(field, nullptr);
}

// Line numbers count within each file; "product.dat" writes its edit date and import marks
// between its heading and the rest.
constexpr ProductField kFields[] = {
    // "Program"
    Text("Program_Name", &R::Program_Name, F::ProductHeading, 0, kProgram),
    Text("Program_Version", &R::Program_Version, F::ProductHeading, 1, kProgram),
    List("Program_Type", &R::Program_Type, ProgramTypes, F::Product, 0, kProgram),
    List("Program_Release_Status", &R::Program_Release_Status, ReleaseStatuses, F::Product, 1,
         kProgram),
    List("Program_Install_Support", &R::Program_Install_Support, InstallSupports, F::Product, 2,
         kProgram),
    List("Program_Release_Day", &R::Program_Release_Day, DayEntries, F::Product, 3, kProgram),
    List("Program_Release_Month", &R::Program_Release_Month, MonthEntries, F::Product, 4, kProgram),
    Year("Program_Release_Year", &R::Program_Release_Year, 5),
    Text("Program_Cost_Dollars", &R::Program_Cost_Dollars, F::Product, 6, kProgram),
    Text("Program_Cost_Other", &R::Program_Cost_Other, F::Product, 7, kProgram),
    List("Program_Cost_Other_Code", &R::Program_Cost_Other_Code, CurrencyCodes, F::Product, 8,
         kProgram),
    Flag("Has_Expire_Info", &R::Has_Expire_Info, F::Product, 9, kProgram),
    Text("Expire_Count", &R::Expire_Count, F::Product, 10, kProgram),
    List("Expire_Based_On", &R::Expire_Based_On, ExpireBasedOnEntries, F::Product, 11, kProgram),
    List("Expire_Day", &R::Expire_Day, DayEntries, F::Product, 12, kProgram),
    List("Expire_Month", &R::Expire_Month, MonthEntries, F::Product, 13, kProgram),
    Year("Expire_Year", &R::Expire_Year, 14),
    Text("Expire_Other_Info", &R::Expire_Other_Info, F::Product, 15, kProgram),
    Flag("Includes_JAVA_VM", &R::Includes_JAVA_VM, F::Product, 16, kProgram),
    Flag("Includes_VB_Runtime", &R::Includes_VB_Runtime, F::Product, 17, kProgram),
    Flag("Includes_DirectX", &R::Includes_DirectX, F::Product, 18, kProgram),
    Text("Filename_Generic", &R::Filename_Generic, F::Product, 19, kProgram),
    Text("Filename_Long", &R::Filename_Long, F::Product, 20, kProgram),
    Text("Filename_Versioned", &R::Filename_Versioned, F::Product, 21, kProgram),
    Text("Filename_Previous", &R::Filename_Previous, F::Product, 22, kProgram),
    Text("File_Size_Bytes", &R::File_Size_Bytes, F::Product, 23, kProgram),
    Text("File_Size_K", &R::File_Size_K, F::Product, 24, kProgram),
    Text("File_Size_MB", &R::File_Size_MB, F::Product, 25, kProgram),
    Ticks("Program_OS_Support", &R::Program_OS_Support, 26),
    Ticks("Program_Language", &R::Program_Language, 27),
    Text("Program_System_Requirements", &R::Program_System_Requirements, F::Product, 28, kProgram),
    PadAs(Text("Program_Limitations", &R::Program_Limitations, F::Product, 29, kProgram),
          "Limitations"),
    // "Additional"
    Block("Program_Change_Info", &R::Program_Change_Info, 30),
    NoPad(Block("Program_Awards", &R::Program_Awards, 31)),
    Block("Distribution_Permissions", &R::Distribution_Permissions, 32),
    Block("EULA", &R::EULA, 33),
    // "Author and Company"
    Text("Contact_First_Name", &R::Contact_First_Name, F::Company, 8, kCompany),
    Text("Contact_Last_Name", &R::Contact_Last_Name, F::Company, 9, kCompany),
    Text("Contact_Email", &R::Contact_Email, F::Company, 10, kCompany),
    Text("Author_First_Name", &R::Author_First_Name, F::Company, 11, kCompany),
    Text("Author_Last_Name", &R::Author_Last_Name, F::Company, 12, kCompany),
    Text("Author_Email", &R::Author_Email, F::Company, 13, kCompany),
    Flag("ASP_Member", &R::ASP_Member, F::Company, 21, kCompany),
    Text("ASP_Member_Number", &R::ASP_Member_Number, F::Company, 22, kCompany),
    Flag("TPA_Member", &R::TPA_Member, F::Company, 23, kCompany),
    Text("TPA_Member_ID", &R::TPA_Member_ID, F::Company, 24, kCompany),
    Text("Company_Name", &R::Company_Name, F::Company, 0, kCompany),
    Text("Address_1", &R::Address_1, F::Company, 1, kCompany),
    Text("Address_2", &R::Address_2, F::Company, 2, kCompany),
    Text("City_Town", &R::City_Town, F::Company, 3, kCompany),
    Text("State_Province", &R::State_Province, F::Company, 4, kCompany),
    Text("Zip_Postal_Code", &R::Zip_Postal_Code, F::Company, 5, kCompany),
    Text("Country", &R::Country, F::Company, 6, kCompany),
    Text("Company_WebSite_URL", &R::Company_WebSite_URL, F::Company, 7, kCompany),
    Text("General_Email", &R::General_Email, F::Company, 14, kCompany),
    Text("Support_Email", &R::Support_Email, F::Company, 15, kCompany),
    Text("Sales_Email", &R::Sales_Email, F::Company, 16, kCompany),
    Text("General_Phone", &R::General_Phone, F::Company, 17, kCompany),
    Text("Support_Phone", &R::Support_Phone, F::Company, 18, kCompany),
    Text("Sales_Phone", &R::Sales_Phone, F::Company, 19, kCompany),
    Text("Fax_Phone", &R::Fax_Phone, F::Company, 20, kCompany),
    // "URL and File"
    Text("Application_Info_URL", &R::Application_Info_URL, F::Urls, 0, kUrl),
    Text("Application_Order_URL", &R::Application_Order_URL, F::Urls, 1, kUrl),
    Text("Application_Screenshot_URL", &R::Application_Screenshot_URL, F::Urls, 2, kUrl),
    NoPad(Text("Application_Small_Screenshot_URL", &R::Application_Small_Screenshot_URL, F::Urls, 3,
               kUrl)),
    Text("Application_Icon_URL", &R::Application_Icon_URL, F::Urls, 4, kUrl),
    Text("Application_XML_File_URL", &R::Application_XML_File_URL, F::Urls, 5, kUrl),
    Text("Primary_Download_URL", &R::Primary_Download_URL, F::Urls, 6, kUrl),
    Text("Secondary_Download_URL", &R::Secondary_Download_URL, F::Urls, 7, kUrl),
    Text("Additional_Download_URL_1", &R::Additional_Download_URL_1, F::Urls, 8, kUrl),
    Text("Additional_Download_URL_2", &R::Additional_Download_URL_2, F::Urls, 9, kUrl),
    NoPad(Text("Upload_File_Location", &R::Upload_File_Location, F::Urls, 10, kUrl, true)),
    NoPad(Text("Upload_PAD_Location", &R::Upload_PAD_Location, F::Urls, 11, kUrl, true)),
    NoPad(Text("Upload_Icon_Location", &R::Upload_Icon_Location, F::Urls, 12, kUrl, true)),
    NoPad(Text("Upload_Screenshot_Location", &R::Upload_Screenshot_Location, F::Urls, 13, kUrl,
               true)),
    // "Affiliates"; clearing keeps the two company IDs as well, in ClearFields.
    PadAs(Text("RegNowAff", &R::RegNowAff, F::Affiliate, 0, kAffiliates, true),
          "Affiliates_Regnow_Product_ID"),
    PadAs(Text("RegNowCommission", &R::RegNowCommission, F::Affiliate, 1, kAffiliates, true),
          "Affiliates_Regnow_Maximum_Commission_Rate"),
    PadAs(Text("RegSoftAff", &R::RegSoftAff, F::Affiliate, 5, kAffiliates, true),
          "Affiliates_Regsoft_Product_ID"),
    PadAs(Text("RegSoftCommission", &R::RegSoftCommission, F::Affiliate, 6, kAffiliates, true),
          "Affiliates_Regsoft_Maximum_Commission_Rate"),
    PadAs(Text("ShareItAff", &R::ShareItAff, F::Affiliate, 2, kAffiliates, true),
          "Affiliates_ShareIt_Product_ID"),
    PadAs(Text("ShareItCompanyAff", &R::ShareItCompanyAff, F::Affiliate, 3, kAffiliates),
          "Affiliates_ShareIt_Vendor_ID"),
    PadAs(Text("ShareItCommission", &R::ShareItCommission, F::Affiliate, 4, kAffiliates, true),
          "Affiliates_ShareIt_Maximum_Commission_Rate"),
    PadAs(Text("ESellerateAff", &R::ESellerateAff, F::Affiliate, 7, kAffiliates, true),
          "Affiliates_eSellerate_Product_ID"),
    PadAs(Text("ESellerateCompanyAff", &R::ESellerateCompanyAff, F::Affiliate, 8, kAffiliates),
          "Affiliates_eSellerate_Vendor_ID"),
    PadAs(
        Text("ESellerateCommission", &R::ESellerateCommission, F::Affiliate, 9, kAffiliates, true),
        "Affiliates_eSellerate_Maximum_Commission_Rate"),
    // "Registration code"
    {"Code_Type", K::Option, &R::Code_Type, nullptr, nullptr, nullptr, CodeTypes, F::RegKey, 0,
     true, kRegistration, nullptr},
    NoPad(Text("Single_Registration_Code", &R::Single_Registration_Code, F::RegKey, 1,
               kRegistration, true)),
    NoPad(Text("Registration_Name", &R::Registration_Name, F::RegKey, 2, kRegistration, true)),
    NoPad(Text("Registration_Code", &R::Registration_Code, F::RegKey, 3, kRegistration, true)),
    NoPad(Text("Complex_Code", &R::Complex_Code, F::RegKey, 4, kRegistration, true)),
    NoPad(Text("WinPicks_Code", &R::WinPicks_Code, F::RegKey, 5, kRegistration, true)),
    NoPad(Text("FDepot_Code", &R::FDepot_Code, F::RegKey, 6, kRegistration, true)),
    // "Back link"
    NoPad(Text("Links_Page", &R::Links_Page, F::Affiliate, 10, kBackLink, true)),
    // "Category"
    PadAs(List("PAD_Specific_Category", &R::PAD_Specific_Category, SpecificCategories, F::Category,
               0, kCategory, K::ListAnyCase),
          "Program_Specific_Category"),
    PadAs(Text("PAD_Categories", &R::PAD_Categories, F::Category, 1, kCategory),
          "Program_Categories"),
    List("Program_Category_Class", &R::Program_Category_Class, CategoryClasses, F::Category, 2,
         kCategory, K::ListAnyCase),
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
