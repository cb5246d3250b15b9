/*
 * Defines the layout of a PAD file as compile-time tables: kSections places each section tag under
 * its parent with its indent strings, and kElements lists the elements with their section, the
 * source of their written text and how they are read back into a ProductRecord. Rows are made by
 * the Value, Made, Fixed, Named and Described helpers, optionally chained with Row::Reads to add
 * the read kind, the record field and a rank, and are converted to PadElement. The public
 * functions hand out both tables as spans, find a section's layout, test names against both tables
 * ignoring case, and form a language's element name.
 */
#include "product/pad/pad_elements.h"

#include "platform/text/ascii_case.h"

namespace product::pad {

namespace {

using V = ProductValues;
using R = ProductRecord;
using S = PadSection;
using P = PadRead;

// Indents shared by most rows of kSections; the Affiliates and TPA rows spell out their own, two
// blanks and tabs.
constexpr const char* kIndent4 = "    ";
constexpr const char* kIndent8 = "        ";

// Each row gives a section, its tag, its parent section and three indent strings. File is its own
// parent and heads the tree; Contact and Support hang from Company, FileInfo and Expire from
// Program, the two URL sections from Web, and the rest from File. LayoutOf falls back to the first
// row, so File must stay first.
constexpr PadSectionLayout kSections[] = {
    {S::File, "XML_DIZ_INFO", S::File, "", "", ""},
    {S::VersionInfo, "MASTER_PAD_VERSION_INFO", S::File, "", "", kIndent4},
    {S::Company, "Company_Info", S::File, "", "", kIndent8},
    {S::Contact, "Contact_Info", S::Company, "", kIndent4, kIndent8},
    {S::Support, "Support_Info", S::Company, "", kIndent4, kIndent8},
    {S::Program, "Program_Info", S::File, "", "", kIndent8},
    {S::FileInfo, "File_Info", S::Program, "", kIndent4, kIndent8},
    {S::Expire, "Expire_Info", S::Program, "", kIndent4, kIndent8},
    {S::Descriptions, "Program_Descriptions", S::File, "", "", kIndent8},
    {S::Affiliates, "Affiliates", S::File, "  ", "  ", kIndent4},
    {S::Web, "Web_Info", S::File, "", "", kIndent8},
    {S::ApplicationUrls, "Application_URLs", S::Web, "", kIndent4, kIndent8},
    {S::DownloadUrls, "Download_URLs", S::Web, "", kIndent4, kIndent8},
    {S::Permissions, "Permissions", S::File, "", "", kIndent8},
    {S::Asp, "ASP", S::File, "", "", kIndent4},
    {S::Tpa, "TPA", S::File, "\t", "\t", "\t    "},
};

// Written unchanged as the MASTER_PAD_INFO element, beside the fixed version "2.01".
constexpr const char* kMasterPadInfo =
    "Portable Application Description, or PAD for short, is a data set that is used by "
    "shareware authors to disseminate information to anyone interested in their software "
    "products. To find out more go to http://www.asp-shareware.org/pad";

// Only the exact text "Y" gives "Y"; anything else, empty or lower-case "y" included, gives "N".
// This is the maker of the ASP_Member row, which is read back as a flag into the record's boolean.
std::string AspMember(const V& v) {
    return v.ASP_Member == "Y" ? "Y" : "N";
}
// Same rule for the TPA member value, used by the TPA_Member row.
std::string TpaMember(const V& v) {
    return v.TPA_Member == "Y" ? "Y" : "N";
}

// A row as written below: the element, then what the chain adds to it.
struct Row {
    // The element being built: the helpers below set its name, section and text source, and Reads
    // adds the read side.
    PadElement Element;

    // The implicit conversion lets kElements, an array of PadElement, be initialised straight from
    // Row expressions.
    constexpr operator PadElement() const { return Element; }
    // Each Reads overload works on a copy: it sets the read kind, the one record member pointer
    // matching the field's type and the rank, then returns the copy, so chains stay constexpr and
    // leave the starting row unchanged. Overload resolution picks the text, flag or lines version
    // from the member pointer's type; only the text version takes a list-entries function, left
    // null when not given.
    constexpr Row Reads(P read, std::string R::*field, int rank,
                        const Entries& (*entries)() = nullptr) const {
        Row row = *this;
        row.Element.Read = read;
        row.Element.Text = field;
        row.Element.ListEntries = entries;
        row.Element.Rank = rank;
        return row;
    }
    constexpr Row Reads(P read, bool R::*field, int rank) const {
        Row row = *this;
        row.Element.Read = read;
        row.Element.Flag = field;
        row.Element.Rank = rank;
        return row;
    }
    // A Lines member always lands in Block, whether the read kind is P::Lines, as for the change
    // info, or P::Block, as for the permissions and EULA.
    constexpr Row Reads(P read, platform::Lines R::*field, int rank) const {
        Row row = *this;
        row.Element.Read = read;
        row.Element.Block = field;
        row.Element.Rank = rank;
        return row;
    }
};

// Written from a product value.
constexpr Row Value(const char* name, S section, std::string V::*value) {
    // Designated initialisers must name members in PadElement's declaration order, here Name,
    // Section, Value; unnamed members keep their defaults until Reads sets them. Value rows with
    // no Reads, such as the reseller order pages and the vendor ID cut from a product ID, are
    // written but not read back, because BuildValues derives them from the product IDs.
    return {{.Name = name, .Section = section, .Value = value}};
}
// Written from what a maker makes of the values.
constexpr Row Made(const char* name, S section, std::string (*made)(const V&)) {
    // AspMember and TpaMember are the makers used; the function gets the whole ProductValues, so a
    // row can combine or reshape values.
    return {{.Name = name, .Section = section, .Made = made}};
}
// Written with the same text in every file.
constexpr Row Fixed(const char* name, S section, const char* text) {
    // Every Fixed row passes a string literal or kMasterPadInfo, both of which last for the whole
    // program; an empty literal writes an empty element.
    return {{.Name = name, .Section = section, .Fixed = text}};
}
// Not written.
constexpr Row Named(const char* name, S section) {
    // A Named row still names a known element, so IsPadElementName accepts it; Program_Awards and
    // Application_Small_Screenshot_URL are the rows made this way.
    return {{.Name = name, .Section = section}};
}
// Written once per description language.
constexpr Row Described(const char* name, std::string Desc::*value) {
    // The text comes from the named Desc member of each description in turn; the read kind is
    // P::Description, with no record field and no rank, and the section is always
    // Program_Descriptions.
    return {{.Name = name, .Section = S::Descriptions, .DescValue = value, .Read = P::Description}};
}

// Ranks keep which element a line holding several is read as; a new element takes the rank
// after the last.
constexpr PadElement kElements[] = {
    Fixed("MASTER_PAD_VERSION", S::VersionInfo, "2.01"),
    Fixed("MASTER_PAD_INFO", S::VersionInfo, kMasterPadInfo),

    Value("Company_Name", S::Company, &V::Company_Name).Reads(P::Name, &R::Company_Name, 46),
    Value("Address_1", S::Company, &V::Address_1).Reads(P::Text, &R::Address_1, 47),
    Value("Address_2", S::Company, &V::Address_2).Reads(P::Text, &R::Address_2, 48),
    Value("City_Town", S::Company, &V::City_Town).Reads(P::Text, &R::City_Town, 49),
    Value("State_Province", S::Company, &V::State_Province).Reads(P::Text, &R::State_Province, 68),
    Value("Zip_Postal_Code", S::Company, &V::Zip_Postal_Code)
        .Reads(P::Text, &R::Zip_Postal_Code, 50),
    Value("Country", S::Company, &V::Country).Reads(P::Text, &R::Country, 51),
    Value("Company_WebSite_URL", S::Company, &V::Company_WebSite_URL)
        .Reads(P::Text, &R::Company_WebSite_URL, 52),
    Value("Author_First_Name", S::Contact, &V::Author_First_Name)
        .Reads(P::Text, &R::Author_First_Name, 56),
    Value("Author_Last_Name", S::Contact, &V::Author_Last_Name)
        .Reads(P::Text, &R::Author_Last_Name, 57),
    Value("Author_Email", S::Contact, &V::Author_Email).Reads(P::Text, &R::Author_Email, 58),
    Value("Contact_First_Name", S::Contact, &V::Contact_First_Name)
        .Reads(P::Text, &R::Contact_First_Name, 53),
    Value("Contact_Last_Name", S::Contact, &V::Contact_Last_Name)
        .Reads(P::Text, &R::Contact_Last_Name, 54),
    Value("Contact_Email", S::Contact, &V::Contact_Email).Reads(P::Text, &R::Contact_Email, 55),
    Value("Sales_Email", S::Support, &V::Sales_Email).Reads(P::Text, &R::Sales_Email, 61),
    Value("Support_Email", S::Support, &V::Support_Email).Reads(P::Text, &R::Support_Email, 60),
    Value("General_Email", S::Support, &V::General_Email).Reads(P::Text, &R::General_Email, 59),
    Value("Sales_Phone", S::Support, &V::Sales_Phone).Reads(P::Text, &R::Sales_Phone, 64),
    Value("Support_Phone", S::Support, &V::Support_Phone).Reads(P::Text, &R::Support_Phone, 63),
    Value("General_Phone", S::Support, &V::General_Phone).Reads(P::Text, &R::General_Phone, 62),
    Value("Fax_Phone", S::Support, &V::Fax_Phone).Reads(P::Text, &R::Fax_Phone, 65),

    Value("Program_Name", S::Program, &V::Program_Name).Reads(P::Name, &R::Program_Name, 1),
    Value("Program_Version", S::Program, &V::Program_Version)
        .Reads(P::Trimmed, &R::Program_Version, 2),
    Value("Program_Release_Month", S::Program, &V::Program_Release_Month)
        .Reads(P::Month, &R::Program_Release_Month, 3),
    Value("Program_Release_Day", S::Program, &V::Program_Release_Day)
        .Reads(P::Day, &R::Program_Release_Day, 4),
    Value("Program_Release_Year", S::Program, &V::Program_Release_Year)
        .Reads(P::Year, &R::Program_Release_Year, 5),
    Value("Program_Cost_Dollars", S::Program, &V::Program_Cost_Dollars)
        .Reads(P::Price, &R::Program_Cost_Dollars, 7),
    Value("Program_Cost_Other", S::Program, &V::Program_Cost_Other)
        .Reads(P::Price, &R::Program_Cost_Other, 8),
    Value("Program_Cost_Other_Code", S::Program, &V::Program_Cost_Other_Code)
        .Reads(P::List, &R::Program_Cost_Other_Code, 9, CurrencyCodes),
    Value("Program_Type", S::Program, &V::Program_Type)
        .Reads(P::List, &R::Program_Type, 10, ProgramTypes),
    Value("Program_Release_Status", S::Program, &V::Program_Release_Status)
        .Reads(P::List, &R::Program_Release_Status, 12, ReleaseStatuses),
    Value("Program_Install_Support", S::Program, &V::Program_Install_Support)
        .Reads(P::List, &R::Program_Install_Support, 13, InstallSupports),
    Value("Program_OS_Support", S::Program, &V::Program_OS_Support)
        .Reads(P::OperatingSystems, &R::Program_OS_Support, 35),
    Value("Program_Language", S::Program, &V::Program_Language)
        .Reads(P::Languages, &R::Program_Language, 36),
    Named("Program_Awards", S::Program),

    Value("Filename_Versioned", S::FileInfo, &V::Filename_Versioned)
        .Reads(P::Text, &R::Filename_Versioned, 38),
    Value("Filename_Previous", S::FileInfo, &V::Filename_Previous)
        .Reads(P::Text, &R::Filename_Previous, 39),
    Value("Filename_Generic", S::FileInfo, &V::Filename_Generic)
        .Reads(P::Text, &R::Filename_Generic, 40),
    Value("Filename_Long", S::FileInfo, &V::Filename_Long).Reads(P::Text, &R::Filename_Long, 41),
    Value("File_Size_Bytes", S::FileInfo, &V::File_Size_Bytes)
        .Reads(P::Size, &R::File_Size_Bytes, 43),
    Value("File_Size_K", S::FileInfo, &V::File_Size_K).Reads(P::Size, &R::File_Size_K, 44),
    Value("File_Size_MB", S::FileInfo, &V::File_Size_MB).Reads(P::Text, &R::File_Size_MB, 42),

    Value("Has_Expire_Info", S::Expire, &V::Has_Expire_Info)
        .Reads(P::Flag, &R::Has_Expire_Info, 14),
    Value("Expire_Count", S::Expire, &V::Expire_Count).Reads(P::Text, &R::Expire_Count, 20),
    Value("Expire_Based_On", S::Expire, &V::Expire_Based_On)
        .Reads(P::List, &R::Expire_Based_On, 11, ExpireBasedOnEntries),
    Value("Expire_Other_Info", S::Expire, &V::Expire_Other_Info)
        .Reads(P::Text, &R::Expire_Other_Info, 21),
    Value("Expire_Month", S::Expire, &V::Expire_Month).Reads(P::Month, &R::Expire_Month, 22),
    Value("Expire_Day", S::Expire, &V::Expire_Day).Reads(P::Day, &R::Expire_Day, 23),
    Value("Expire_Year", S::Expire, &V::Expire_Year).Reads(P::Year, &R::Expire_Year, 24),

    Value("Program_Change_Info", S::Program, &V::Program_Change_Info)
        .Reads(P::Lines, &R::Program_Change_Info, 45),
    Value("Program_Specific_Category", S::Program, &V::Program_Specific_Category)
        .Reads(P::ListAnyCase, &R::PAD_Specific_Category, 78, SpecificCategories),
    Value("Program_Category_Class", S::Program, &V::Program_Category_Class)
        .Reads(P::ListAnyCase, &R::Program_Category_Class, 80, CategoryClasses),
    Value("Program_Categories", S::Program, &V::Program_Categories)
        .Reads(P::NonEmpty, &R::PAD_Categories, 79),
    Value("Program_System_Requirements", S::Program, &V::Program_System_Requirements)
        .Reads(P::Text, &R::Program_System_Requirements, 37),
    Value("Limitations", S::Program, &V::Program_Limitations)
        .Reads(P::Text, &R::Program_Limitations, 6),
    Value("Includes_JAVA_VM", S::Program, &V::Includes_JAVA_VM)
        .Reads(P::Flag, &R::Includes_JAVA_VM, 15),
    Value("Includes_VB_Runtime", S::Program, &V::Includes_VB_Runtime)
        .Reads(P::Flag, &R::Includes_VB_Runtime, 16),
    Value("Includes_DirectX", S::Program, &V::Includes_DirectX)
        .Reads(P::Flag, &R::Includes_DirectX, 17),

    Described("Keywords", &Desc::Keywords),
    Described("Char_Desc_45", &Desc::Desc45),
    Described("Char_Desc_80", &Desc::Desc80),
    Described("Char_Desc_250", &Desc::Desc250),
    Described("Char_Desc_450", &Desc::Desc450),
    Described("Char_Desc_2000", &Desc::Desc2000),

    Fixed("Affiliates_FORM", S::Affiliates, "Y"),
    Fixed("Affiliates_FORM_VER", S::Affiliates, "1.1 12/04/2002"),
    Value("Affiliates_Regsoft_Order_Page", S::Affiliates, &V::RegSoft_Order_URL),
    Fixed("Affiliates_Regsoft_Vendor_ID", S::Affiliates, ""),
    Value("Affiliates_Regsoft_Product_ID", S::Affiliates, &V::RegSoft_ID)
        .Reads(P::NonEmpty, &R::RegSoftAff, 25),
    Value("Affiliates_Regsoft_Maximum_Commission_Rate", S::Affiliates, &V::RegSoft_Commission)
        .Reads(P::Commission, &R::RegSoftCommission, 32),
    Value("Affiliates_Regnow_Order_Page", S::Affiliates, &V::RegNow_Order_URL),
    Value("Affiliates_Regnow_Vendor_ID", S::Affiliates, &V::RegNow_Company_ID),
    Value("Affiliates_Regnow_Product_ID", S::Affiliates, &V::RegNow_ID)
        .Reads(P::NonEmpty, &R::RegNowAff, 26),
    Value("Affiliates_Regnow_Maximum_Commission_Rate", S::Affiliates, &V::RegNow_Commission)
        .Reads(P::Commission, &R::RegNowCommission, 31),
    Value("Affiliates_ShareIt_Vendor_ID", S::Affiliates, &V::ShareIt_Company_ID)
        .Reads(P::NonEmpty, &R::ShareItCompanyAff, 28),
    Value("Affiliates_ShareIt_Product_ID", S::Affiliates, &V::ShareIt_ID)
        .Reads(P::NonEmpty, &R::ShareItAff, 27),
    Value("Affiliates_ShareIt_Maximum_Commission_Rate", S::Affiliates, &V::ShareIt_Commission)
        .Reads(P::Commission, &R::ShareItCommission, 33),
    Value("Affiliates_eSellerate_Vendor_ID", S::Affiliates, &V::eSellerate_Company_ID)
        .Reads(P::NonEmpty, &R::ESellerateCompanyAff, 29),
    Value("Affiliates_eSellerate_Product_ID", S::Affiliates, &V::eSellerate_ID)
        .Reads(P::NonEmpty, &R::ESellerateAff, 30),
    Value("Affiliates_eSellerate_Maximum_Commission_Rate", S::Affiliates, &V::eSellerate_Commission)
        .Reads(P::Commission, &R::ESellerateCommission, 34),

    Value("Application_Info_URL", S::ApplicationUrls, &V::Application_Info_URL)
        .Reads(P::Text, &R::Application_Info_URL, 69),
    Value("Application_Order_URL", S::ApplicationUrls, &V::Application_Order_URL)
        .Reads(P::OrderUrl, &R::Application_Order_URL, 77),
    Value("Application_Screenshot_URL", S::ApplicationUrls, &V::Application_Screenshot_URL)
        .Reads(P::Text, &R::Application_Screenshot_URL, 70),
    Named("Application_Small_Screenshot_URL", S::ApplicationUrls),
    Value("Application_Icon_URL", S::ApplicationUrls, &V::Application_Icon_URL)
        .Reads(P::Text, &R::Application_Icon_URL, 71),
    Value("Application_XML_File_URL", S::ApplicationUrls, &V::Application_XML_File_URL)
        .Reads(P::Text, &R::Application_XML_File_URL, 72),
    Value("Primary_Download_URL", S::DownloadUrls, &V::Primary_Download_URL)
        .Reads(P::Text, &R::Primary_Download_URL, 73),
    Value("Secondary_Download_URL", S::DownloadUrls, &V::Secondary_Download_URL)
        .Reads(P::Text, &R::Secondary_Download_URL, 74),
    Value("Additional_Download_URL_1", S::DownloadUrls, &V::Additional_Download_URL_1)
        .Reads(P::Text, &R::Additional_Download_URL_1, 75),
    Value("Additional_Download_URL_2", S::DownloadUrls, &V::Additional_Download_URL_2)
        .Reads(P::Text, &R::Additional_Download_URL_2, 76),

    Value("Distribution_Permissions", S::Permissions, &V::Distribution_Permissions)
        .Reads(P::Block, &R::Distribution_Permissions, 81),
    Value("EULA", S::Permissions, &V::EULA).Reads(P::Block, &R::EULA, 82),

    Fixed("ASP_FORM", S::Asp, "Y"),
    Made("ASP_Member", S::Asp, AspMember).Reads(P::Flag, &R::ASP_Member, 18),
    Value("ASP_Member_Number", S::Asp, &V::ASP_Member_Number)
        .Reads(P::Text, &R::ASP_Member_Number, 66),

    Fixed("TPA_FORM", S::Tpa, "Y"),
    Made("TPA_Member", S::Tpa, TpaMember).Reads(P::Flag, &R::TPA_Member, 19),
    Value("TPA_Member_ID", S::Tpa, &V::TPA_Member_ID).Reads(P::Text, &R::TPA_Member_ID, 67),
    Fixed("Trial_License_Type", S::Tpa, "Trialware"),
};

}  // namespace

// A span over the static table, valid for the whole program, with rows in kElements order.
std::span<const PadElement> PadElements() {
    return kElements;
}

// Likewise over kSections, with File as the first row.
std::span<const PadSectionLayout> PadSections() {
    return kSections;
}

// A linear search by section; a section without a row gets the File row instead of a failure.
const PadSectionLayout& LayoutOf(PadSection section) {
    for (const PadSectionLayout& layout : kSections) {
        if (layout.Section == section)
            return layout;
    }
    return kSections[0];
}

// Section tags are tried before element names, both ignoring ASCII case, so "company_info"
// matches. Rows that are never written still count as known names.
bool IsPadElementName(std::string_view name) {
    for (const PadSectionLayout& section : kSections) {
        if (platform::EqualsNoCase(name, section.Name))
            return true;
    }
    for (const PadElement& element : kElements) {
        if (platform::EqualsNoCase(name, element.Name))
            return true;
    }
    return false;
}

// Only blanks change, each to "_": "Chinese Simplified" gives "Chinese_Simplified", while other
// characters and an empty name pass through unchanged.
std::string LanguageElement(std::string_view language) {
    std::string element(language);
    for (char& c : element) {
        if (c == ' ')
            c = '_';
    }
    return element;
}

}  // namespace product::pad
