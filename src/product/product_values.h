#pragma once

#include <string>
#include <vector>

namespace product {

// How many comma-separated keywords a description carries.
inline constexpr int KeywordLimit = 12;

// One description language. All texts are UTF-8.
struct Desc {
    std::string Language;  // "English" or the tab's caption
    std::string Desc45;
    std::string Desc80;
    std::string Desc250;   // lines joined by blanks
    std::string Desc450;   // lines joined by blanks
    std::string Desc2000;  // lines joined by blanks
    std::string Keywords;  // the first KeywordLimit keywords
};

// The open product as texts, one per PAD field plus the derived values. Filled by GetValues;
// stale between calls. All texts are UTF-8.
struct ProductValues {
    // Local files to upload, or the marker for "no file".
    std::string Upload_PAD_Path;
    std::string Upload_Icon_Path;
    std::string Upload_Screenshot_Path;
    std::string Upload_File_Path;

    // Resellers.
    std::string RegNow_ID;
    std::string RegNow_Order_URL;
    std::string RegSoft_ID;
    std::string RegSoft_Order_URL;
    std::string eSellerate_ID;
    std::string eSellerate_Company_ID;
    std::string eSellerate_Order_URL;
    std::string ShareIt_ID;
    std::string ShareIt_Order_URL;
    std::string ShareIt_Company_ID;
    std::string RegNow_Company_ID;
    std::string RegNow_Commission;
    std::string RegSoft_Commission;
    std::string ShareIt_Commission;
    std::string eSellerate_Commission;

    // Category page.
    std::string Program_Specific_Category;
    std::string Program_Category_Class;
    std::string Program_Categories;

    // Program page.
    std::string Program_Name;
    std::string Program_Version;
    std::string Program_Name_Slug;
    std::string Program_Type;
    std::string Program_Release_Status;
    std::string Program_Install_Support;
    std::string Program_Release_Day;
    std::string Program_Release_Month;  // "01" to "12", "00" for none
    std::string Program_Release_Year;
    std::string Program_Cost_Dollars;
    std::string Program_Cost_Other;
    std::string Program_Cost_Other_Code;
    std::string Has_Expire_Info;
    std::string Expire_Count;
    std::string Expire_Based_On;
    std::string Expire_Day;
    std::string Expire_Month;
    std::string Expire_Year;
    std::string Expire_Other_Info;
    std::string Includes_JAVA_VM;
    std::string Includes_VB_Runtime;
    std::string Includes_DirectX;
    std::string Filename_Generic;
    std::string Filename_Long;
    std::string Filename_Versioned;
    std::string Filename_Previous;
    std::string File_Size_Bytes;
    std::string File_Size_K;
    std::string File_Size_MB;
    std::string Program_OS_Support;
    std::string Program_OS_Support_Short;
    std::string Program_Language;
    std::string Program_System_Requirements;
    std::string Program_Limitations;

    // Additional page.
    std::string Program_Change_Info;
    std::string Distribution_Permissions;
    std::string EULA;

    // Descriptions: entry 0 is English, then one per extra language in tab order.
    std::vector<Desc> Descriptions;
    std::string Keyword_1;
    std::string Keyword_2;
    std::string Keyword_3;
    std::string Keyword_4;
    std::string Keyword_5;

    // Author and company.
    std::string Company_Name;
    std::string Address_1;
    std::string Address_2;
    std::string City_Town;
    std::string Country;
    std::string State_Province;
    std::string Zip_Postal_Code;
    std::string Company_WebSite_URL;
    std::string General_Email;
    std::string Support_Email;
    std::string Sales_Email;
    std::string General_Phone;
    std::string Support_Phone;
    std::string Sales_Phone;
    std::string Fax_Phone;
    std::string Contact_First_Name;
    std::string Contact_Last_Name;
    std::string Contact_Email;
    std::string Author_First_Name;
    std::string Author_Last_Name;
    std::string Author_Email;
    std::string ASP_Member;
    std::string TPA_Member;
    std::string ASP_Member_Number;
    std::string TPA_Member_ID;

    // URLs.
    std::string Application_Info_URL;
    std::string Application_Order_URL;
    std::string Effective_Order_URL;
    std::string Links_Page;
    std::string Application_Screenshot_URL;
    std::string Application_Small_Screenshot_URL;
    std::string Application_Icon_URL;
    std::string Application_XML_File_URL;
    std::string Primary_Download_URL;
    std::string Secondary_Download_URL;
    std::string Additional_Download_URL_1;
    std::string Additional_Download_URL_2;
    std::string Download_HTTP_URL;
    std::string Download_FTP_URL;

    // Languages and flags.
    std::string Main_Language;
    std::string Extra_Languages;
    std::string ASP_Member_Flag;
    std::string TPA_Member_Flag;

    // Registration codes for reviewers.
    std::string Registration_Name;
    std::string Registration_Code;
    std::string Review_Registration_Key;
    std::string WinPicks_Code;
    std::string FDepot_Code;
};

}  // namespace product
