#include "product/pad/pad_writer.h"

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "product/description_languages.h"
#include "product/pad/pad_elements.h"
#include "product/pad/pad_text.h"

namespace product::pad {

namespace {

constexpr const char* kMasterPadInfo =
    "Portable Application Description, or PAD for short, is a data set that is used by "
    "shareware authors to disseminate information to anyone interested in their software "
    "products. To find out more go to http://www.asp-shareware.org/pad";

constexpr const char* kIndent4 = "    ";
constexpr const char* kIndent8 = "        ";

class Out {
  public:
    void Line(const char* indent, const std::string& text) {
        text_ += indent;
        text_ += text;
        text_ += "\r\n";
    }
    void Value(const char* indent, const std::string& tag, const std::string& value) {
        Line(indent, "<" + tag + ">" + EncodePadValue(value) + "</" + tag + ">");
    }
    void Values(const char* indent,
                std::initializer_list<std::pair<const char*, const std::string*>> rows) {
        for (const auto& [tag, value] : rows)
            Value(indent, tag, *value);
    }
    std::string Take() { return std::move(text_); }

  private:
    std::string text_;
};

}  // namespace

std::optional<UnwritableLanguageName> UnwritableLanguage(const ProductValues& values) {
    for (std::size_t i = 1; i < values.Descriptions.size(); ++i) {
        const std::string& language = values.Descriptions[i].Language;
        if (const LanguageNameProblem problem = CheckLanguageName(language);
            problem != LanguageNameProblem::None)
            return UnwritableLanguageName{language, problem, {}};
        // The import finds a section by its element ignoring ASCII case.
        for (std::size_t k = 0; k < i; ++k) {
            const std::string& earlier = values.Descriptions[k].Language;
            if (platform::EqualsNoCase(LanguageElement(earlier), LanguageElement(language)))
                return UnwritableLanguageName{language, LanguageNameProblem::None, earlier};
        }
    }
    return std::nullopt;
}

std::string UnwritableLanguageMessage(const UnwritableLanguageName& name) {
    const std::string start =
        "The PAD file cannot be written: the description language \"" + name.Language + "\" ";
    const std::string rename = "Rename the language and create the PAD file again.";
    switch (name.Problem) {
        case LanguageNameProblem::Characters:
            return start +
                   "cannot be written as a PAD element that every XML reader reads "
                   "and the import reads back as the same name. " +
                   rename + " " + kInvalidLanguageName;
        case LanguageNameProblem::Reserved:
            return start +
                   "has the name of one of the PAD file's own elements, which the "
                   "import would read in its place. " +
                   rename;
        case LanguageNameProblem::None:
            break;
    }
    return start + "would be written as the same PAD element as the language \"" + name.Other +
           "\". " + rename;
}

namespace {

// The PAD version and what PAD is.
void WriteVersionInfo(Out& out) {
    out.Line("", "<MASTER_PAD_VERSION_INFO>");
    out.Line(kIndent4, "<MASTER_PAD_VERSION>2.01</MASTER_PAD_VERSION>");
    out.Value(kIndent4, "MASTER_PAD_INFO", kMasterPadInfo);
    out.Line("", "</MASTER_PAD_VERSION_INFO>");
}

void WriteCompanyInfo(Out& out, const ProductValues& v) {
    out.Line("", "<Company_Info>");
    out.Values(kIndent8, {{"Company_Name", &v.Company_Name},
                          {"Address_1", &v.Address_1},
                          {"Address_2", &v.Address_2},
                          {"City_Town", &v.City_Town},
                          {"State_Province", &v.State_Province},
                          {"Zip_Postal_Code", &v.Zip_Postal_Code},
                          {"Country", &v.Country},
                          {"Company_WebSite_URL", &v.Company_WebSite_URL}});
    out.Line("", "<Contact_Info>");
    out.Values(kIndent8, {{"Author_First_Name", &v.Author_First_Name},
                          {"Author_Last_Name", &v.Author_Last_Name},
                          {"Author_Email", &v.Author_Email},
                          {"Contact_First_Name", &v.Contact_First_Name},
                          {"Contact_Last_Name", &v.Contact_Last_Name},
                          {"Contact_Email", &v.Contact_Email}});
    out.Line(kIndent4, "</Contact_Info>");
    out.Line("", "<Support_Info>");
    out.Values(kIndent8, {{"Sales_Email", &v.Sales_Email},
                          {"Support_Email", &v.Support_Email},
                          {"General_Email", &v.General_Email},
                          {"Sales_Phone", &v.Sales_Phone},
                          {"Support_Phone", &v.Support_Phone},
                          {"General_Phone", &v.General_Phone},
                          {"Fax_Phone", &v.Fax_Phone}});
    out.Line(kIndent4, "</Support_Info>");
    out.Line("", "</Company_Info>");
}

void WriteProgramInfo(Out& out, const ProductValues& v) {
    out.Line("", "<Program_Info>");
    out.Values(kIndent8, {{"Program_Name", &v.Program_Name},
                          {"Program_Version", &v.Program_Version},
                          {"Program_Release_Month", &v.Program_Release_Month},
                          {"Program_Release_Day", &v.Program_Release_Day},
                          {"Program_Release_Year", &v.Program_Release_Year},
                          {"Program_Cost_Dollars", &v.Program_Cost_Dollars},
                          {"Program_Cost_Other", &v.Program_Cost_Other},
                          {"Program_Cost_Other_Code", &v.Program_Cost_Other_Code},
                          {"Program_Type", &v.Program_Type},
                          {"Program_Release_Status", &v.Program_Release_Status},
                          {"Program_Install_Support", &v.Program_Install_Support},
                          {"Program_OS_Support", &v.Program_OS_Support},
                          {"Program_Language", &v.Program_Language}});
    out.Line("", "<File_Info>");
    out.Values(kIndent8, {{"Filename_Versioned", &v.Filename_Versioned},
                          {"Filename_Previous", &v.Filename_Previous},
                          {"Filename_Generic", &v.Filename_Generic},
                          {"Filename_Long", &v.Filename_Long},
                          {"File_Size_Bytes", &v.File_Size_Bytes},
                          {"File_Size_K", &v.File_Size_K},
                          {"File_Size_MB", &v.File_Size_MB}});
    out.Line(kIndent4, "</File_Info>");
    out.Line("", "<Expire_Info>");
    out.Values(kIndent8, {{"Has_Expire_Info", &v.Has_Expire_Info},
                          {"Expire_Count", &v.Expire_Count},
                          {"Expire_Based_On", &v.Expire_Based_On},
                          {"Expire_Other_Info", &v.Expire_Other_Info},
                          {"Expire_Month", &v.Expire_Month},
                          {"Expire_Day", &v.Expire_Day},
                          {"Expire_Year", &v.Expire_Year}});
    out.Line(kIndent4, "</Expire_Info>");
    out.Values(kIndent8, {{"Program_Change_Info", &v.Program_Change_Info},
                          {"Program_Specific_Category", &v.Program_Specific_Category},
                          {"Program_Category_Class", &v.Program_Category_Class},
                          {"Program_Categories", &v.Program_Categories},
                          {"Program_System_Requirements", &v.Program_System_Requirements},
                          {"Limitations", &v.Program_Limitations},
                          {"Includes_JAVA_VM", &v.Includes_JAVA_VM},
                          {"Includes_VB_Runtime", &v.Includes_VB_Runtime},
                          {"Includes_DirectX", &v.Includes_DirectX}});
    out.Line("", "</Program_Info>");
}

// One element per description language.
void WriteDescriptions(Out& out, const ProductValues& v) {
    out.Line("", "<Program_Descriptions>");
    for (const Desc& desc : v.Descriptions) {
        const std::string element = EncodePadValue(LanguageElement(desc.Language));
        out.Line("", "<" + element + ">");
        out.Values(kIndent8, {{"Keywords", &desc.Keywords},
                              {"Char_Desc_45", &desc.Desc45},
                              {"Char_Desc_80", &desc.Desc80},
                              {"Char_Desc_250", &desc.Desc250},
                              {"Char_Desc_450", &desc.Desc450},
                              {"Char_Desc_2000", &desc.Desc2000}});
        out.Line("", "</" + element + ">");
    }
    out.Line("", "</Program_Descriptions>");
}

void WriteAffiliates(Out& out, const ProductValues& v) {
    out.Line("  ", "<Affiliates>");
    out.Line(kIndent4, "<Affiliates_FORM>Y</Affiliates_FORM>");
    out.Line(kIndent4, "<Affiliates_FORM_VER>1.1 12/04/2002</Affiliates_FORM_VER>");
    out.Value(kIndent4, "Affiliates_Regsoft_Order_Page", v.RegSoft_Order_URL);
    out.Line(kIndent4, "<Affiliates_Regsoft_Vendor_ID></Affiliates_Regsoft_Vendor_ID>");
    out.Values(kIndent4,
               {{"Affiliates_Regsoft_Product_ID", &v.RegSoft_ID},
                {"Affiliates_Regsoft_Maximum_Commission_Rate", &v.RegSoft_Commission},
                {"Affiliates_Regnow_Order_Page", &v.RegNow_Order_URL},
                {"Affiliates_Regnow_Vendor_ID", &v.RegNow_Company_ID},
                {"Affiliates_Regnow_Product_ID", &v.RegNow_ID},
                {"Affiliates_Regnow_Maximum_Commission_Rate", &v.RegNow_Commission},
                {"Affiliates_ShareIt_Vendor_ID", &v.ShareIt_Company_ID},
                {"Affiliates_ShareIt_Product_ID", &v.ShareIt_ID},
                {"Affiliates_ShareIt_Maximum_Commission_Rate", &v.ShareIt_Commission},
                {"Affiliates_eSellerate_Vendor_ID", &v.eSellerate_Company_ID},
                {"Affiliates_eSellerate_Product_ID", &v.eSellerate_ID},
                {"Affiliates_eSellerate_Maximum_Commission_Rate", &v.eSellerate_Commission}});
    out.Line("  ", "</Affiliates>");
}

void WriteWebInfo(Out& out, const ProductValues& v) {
    out.Line("", "<Web_Info>");
    out.Line("", "<Application_URLs>");
    out.Values(kIndent8, {{"Application_Info_URL", &v.Application_Info_URL},
                          {"Application_Order_URL", &v.Application_Order_URL},
                          {"Application_Screenshot_URL", &v.Application_Screenshot_URL},
                          {"Application_Icon_URL", &v.Application_Icon_URL},
                          {"Application_XML_File_URL", &v.Application_XML_File_URL}});
    out.Line(kIndent4, "</Application_URLs>");
    out.Line("", "<Download_URLs>");
    out.Values(kIndent8, {{"Primary_Download_URL", &v.Primary_Download_URL},
                          {"Secondary_Download_URL", &v.Secondary_Download_URL},
                          {"Additional_Download_URL_1", &v.Additional_Download_URL_1},
                          {"Additional_Download_URL_2", &v.Additional_Download_URL_2}});
    out.Line(kIndent4, "</Download_URLs>");
    out.Line("", "</Web_Info>");
}

void WritePermissions(Out& out, const ProductValues& v) {
    out.Line("", "<Permissions>");
    out.Values(kIndent8,
               {{"Distribution_Permissions", &v.Distribution_Permissions}, {"EULA", &v.EULA}});
    out.Line("", "</Permissions>");
}

// The ASP and TPA memberships.
void WriteMemberships(Out& out, const ProductValues& v) {
    out.Line("", "<ASP>");
    out.Line(kIndent4, "<ASP_FORM>Y</ASP_FORM>");
    out.Value(kIndent4, "ASP_Member", v.ASP_Member == "Y" ? "Y" : "N");
    out.Value(kIndent4, "ASP_Member_Number", v.ASP_Member_Number);
    out.Line("", "</ASP>");
    out.Line("\t", "<TPA>");
    out.Line("\t    ", "<TPA_FORM>Y</TPA_FORM>");
    out.Value("\t    ", "TPA_Member", v.TPA_Member == "Y" ? "Y" : "N");
    out.Value("\t    ", "TPA_Member_ID", v.TPA_Member_ID);
    out.Line("\t    ", "<Trial_License_Type>Trialware</Trial_License_Type>");
    out.Line("\t", "</TPA>");
}

}  // namespace

std::string WritePad(const ProductValues& v) {
    Out out;
    out.Line("", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    out.Line("", "<XML_DIZ_INFO>");
    WriteVersionInfo(out);
    WriteCompanyInfo(out, v);
    WriteProgramInfo(out, v);
    WriteDescriptions(out, v);
    WriteAffiliates(out, v);
    WriteWebInfo(out, v);
    WritePermissions(out, v);
    WriteMemberships(out, v);
    out.Line("", "</XML_DIZ_INFO>");
    return out.Take();
}

std::string DefaultPadFileName(const std::string& productName) {
    std::string name;
    for (const char c : productName) {
        if (c == ' ') {
            name.push_back('_');
        } else if (std::string_view("\"':,./\\").find(c) == std::string_view::npos) {
            name.push_back(c);
        }
    }
    return name + ".xml";
}

std::string ReplaceQuestion(const std::string& path) {
    return path + " already exists.\r\nDo you want to replace it?";
}

std::string CreateQuestion(const std::string& path) {
    return path + " does not exist.\r\nDo you want to create it?";
}

std::string WithXmlExtension(const std::string& fileName) {
    if (platform::ContainsNoCase(fileName, ".xml"))
        return fileName;
    return fileName + ".xml";
}

}  // namespace product::pad
