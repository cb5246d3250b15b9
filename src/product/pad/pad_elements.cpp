#include "product/pad/pad_elements.h"

#include "platform/text/ascii_case.h"

namespace product::pad {

namespace {

constexpr std::string_view kPadElements[] = {
    "XML_DIZ_INFO",
    "MASTER_PAD_VERSION_INFO",
    "MASTER_PAD_VERSION",
    "MASTER_PAD_INFO",
    "Company_Info",
    "Company_Name",
    "Address_1",
    "Address_2",
    "City_Town",
    "State_Province",
    "Zip_Postal_Code",
    "Country",
    "Company_WebSite_URL",
    "Contact_Info",
    "Author_First_Name",
    "Author_Last_Name",
    "Author_Email",
    "Contact_First_Name",
    "Contact_Last_Name",
    "Contact_Email",
    "Support_Info",
    "Sales_Email",
    "Support_Email",
    "General_Email",
    "Sales_Phone",
    "Support_Phone",
    "General_Phone",
    "Fax_Phone",
    "Program_Info",
    "Program_Name",
    "Program_Version",
    "Program_Release_Month",
    "Program_Release_Day",
    "Program_Release_Year",
    "Program_Cost_Dollars",
    "Program_Cost_Other",
    "Program_Cost_Other_Code",
    "Program_Type",
    "Program_Release_Status",
    "Program_Install_Support",
    "Program_OS_Support",
    "Program_Language",
    "Program_Awards",
    "File_Info",
    "Filename_Versioned",
    "Filename_Previous",
    "Filename_Generic",
    "Filename_Long",
    "File_Size_Bytes",
    "File_Size_K",
    "File_Size_MB",
    "Expire_Info",
    "Has_Expire_Info",
    "Expire_Count",
    "Expire_Based_On",
    "Expire_Other_Info",
    "Expire_Month",
    "Expire_Day",
    "Expire_Year",
    "Program_Change_Info",
    "Program_Specific_Category",
    "Program_Category_Class",
    "Program_Categories",
    "Program_System_Requirements",
    "Limitations",
    "Includes_JAVA_VM",
    "Includes_VB_Runtime",
    "Includes_DirectX",
    "Program_Descriptions",
    "Keywords",
    "Char_Desc_45",
    "Char_Desc_80",
    "Char_Desc_250",
    "Char_Desc_450",
    "Char_Desc_2000",
    "Affiliates",
    "Affiliates_FORM",
    "Affiliates_FORM_VER",
    "Affiliates_Regsoft_Order_Page",
    "Affiliates_Regsoft_Vendor_ID",
    "Affiliates_Regsoft_Product_ID",
    "Affiliates_Regsoft_Maximum_Commission_Rate",
    "Affiliates_Regnow_Order_Page",
    "Affiliates_Regnow_Vendor_ID",
    "Affiliates_Regnow_Product_ID",
    "Affiliates_Regnow_Maximum_Commission_Rate",
    "Affiliates_ShareIt_Vendor_ID",
    "Affiliates_ShareIt_Product_ID",
    "Affiliates_ShareIt_Maximum_Commission_Rate",
    "Affiliates_eSellerate_Vendor_ID",
    "Affiliates_eSellerate_Product_ID",
    "Affiliates_eSellerate_Maximum_Commission_Rate",
    "Web_Info",
    "Application_URLs",
    "Application_Info_URL",
    "Application_Order_URL",
    "Application_Screenshot_URL",
    "Application_Small_Screenshot_URL",
    "Application_Icon_URL",
    "Application_XML_File_URL",
    "Download_URLs",
    "Primary_Download_URL",
    "Secondary_Download_URL",
    "Additional_Download_URL_1",
    "Additional_Download_URL_2",
    "Permissions",
    "Distribution_Permissions",
    "EULA",
    "ASP",
    "ASP_FORM",
    "ASP_Member",
    "ASP_Member_Number",
    "TPA",
    "TPA_FORM",
    "TPA_Member",
    "TPA_Member_ID",
    "Trial_License_Type",
};

}  // namespace

bool IsPadElementName(std::string_view name) {
    for (const std::string_view element : kPadElements) {
        if (platform::EqualsNoCase(name, element))
            return true;
    }
    return false;
}

std::string LanguageElement(std::string_view language) {
    std::string element(language);
    for (char& c : element) {
        if (c == ' ')
            c = '_';
    }
    return element;
}

}  // namespace product::pad
