#pragma once

#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"

namespace product {

// One description tab: English or an extra language. Multi-line texts are kept as lines.
struct DescriptionTab {
    std::string Language;
    std::string Keywords;
    std::string Desc45;
    std::string Desc80;
    platform::Lines Desc250;
    platform::Lines Desc450;
    platform::Lines Desc2000;
};

// The product editor's fields, named after the product-file tag each holds. A drop-down list
// holds the text of its selected entry ("" when none is selected); a check list holds the
// captions of its ticked entries; multi-line texts hold their lines. All texts are UTF-8.
struct ProductRecord {
    // "Program"
    std::string Program_Name;
    std::string Program_Version;
    std::string Program_Type;
    std::string Program_Release_Status;
    std::string Program_Install_Support;
    std::string Program_Release_Day = "Day";
    std::string Program_Release_Month = "Month";
    std::string Program_Release_Year = "Year";
    std::string Program_Cost_Dollars;
    std::string Program_Cost_Other;
    std::string Program_Cost_Other_Code;
    bool Has_Expire_Info = false;
    std::string Expire_Count;
    std::string Expire_Based_On;
    std::string Expire_Day = "Day";
    std::string Expire_Month = "Month";
    std::string Expire_Year = "Year";
    std::string Expire_Other_Info;
    bool Includes_JAVA_VM = false;
    bool Includes_VB_Runtime = false;
    bool Includes_DirectX = false;
    std::string Filename_Generic;
    std::string Filename_Long;
    std::string Filename_Versioned;
    std::string Filename_Previous;
    std::string File_Size_Bytes;
    std::string File_Size_K;
    std::string File_Size_MB;
    std::vector<std::string> Program_OS_Support;  // ticked captions
    // Every entry of the language list: the built-in ones, then those that opening a product
    // added; clearing keeps them.
    std::vector<std::string> LanguageList;
    std::vector<std::string> Program_Language;  // ticked captions
    std::string Program_System_Requirements;
    std::string Program_Limitations;

    // "Additional"
    platform::Lines Program_Change_Info;
    platform::Lines Program_Awards;
    platform::Lines Distribution_Permissions;
    platform::Lines EULA;

    // "Descriptions"
    DescriptionTab English{"English", {}, {}, {}, {}, {}, {}};
    std::vector<DescriptionTab> DescriptionTabs;  // extra languages in tab order

    // "Author and Company"
    std::string Contact_First_Name;
    std::string Contact_Last_Name;
    std::string Contact_Email;
    std::string Author_First_Name;
    std::string Author_Last_Name;
    std::string Author_Email;
    bool ASP_Member = false;
    std::string ASP_Member_Number;
    bool TPA_Member = false;
    std::string TPA_Member_ID;
    std::string Company_Name;
    std::string Address_1;
    std::string Address_2;
    std::string City_Town;
    std::string State_Province;           // the state field's text
    std::string State_Province_Selected;  // the entry picked from its list, "" when none
    std::string Zip_Postal_Code;
    std::string Country;
    std::string Company_WebSite_URL;
    std::string General_Email;
    std::string Support_Email;
    std::string Sales_Email;
    std::string General_Phone;
    std::string Support_Phone;
    std::string Sales_Phone;
    std::string Fax_Phone;

    // "URL and File"
    std::string Application_Info_URL;
    std::string Application_Order_URL;
    std::string Application_Screenshot_URL;
    std::string Application_Small_Screenshot_URL;
    std::string Application_Icon_URL;
    std::string Application_XML_File_URL;
    std::string Primary_Download_URL;
    std::string Secondary_Download_URL;
    std::string Additional_Download_URL_1;
    std::string Additional_Download_URL_2;
    std::string Upload_File_Location;
    std::string Upload_PAD_Location;
    std::string Upload_Icon_Location;
    std::string Upload_Screenshot_Location;

    // "Affiliates"
    std::string RegNowAff;
    std::string RegNowCommission = "30";
    std::string RegSoftAff;
    std::string RegSoftCommission = "30";
    std::string ShareItAff;
    std::string ShareItCompanyAff;
    std::string ShareItCommission = "30";
    std::string ESellerateAff;
    std::string ESellerateCompanyAff;
    std::string ESellerateCommission = "30";

    // "Registration code"
    std::string Code_Type = "Single";
    std::string Single_Registration_Code;
    std::string Registration_Name;
    std::string Registration_Code;
    std::string Complex_Code;
    std::string WinPicks_Code;
    std::string FDepot_Code;

    // "Back link"
    std::string Links_Page;

    // "Category"
    std::string PAD_Specific_Category;
    std::string PAD_Categories;
    std::string Program_Category_Class;
    std::string FastCategorySelection;  // the fast-category list's selected entry

    ProductRecord();
};

// Empties the editor: the language list keeps its entries (unticked), the ShareIt! and
// eSellerate company IDs stay, the commissions go back to "30", the extra tabs go.
// `ClearSomeFields` (product_fields.h) keeps what a PAD file does not carry.
void ClearFields(ProductRecord& record);

// Whether a check-list caption is ticked.
bool IsTicked(const std::vector<std::string>& ticked, const std::string& caption);
void SetTicked(std::vector<std::string>& ticked, const std::string& caption, bool on);

}  // namespace product
