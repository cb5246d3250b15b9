
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/steps/placeholder_vocabulary.h"
#include "engine/steps/placeholders.h"
#include "platform/files/io_error.h"
#include "platform/numbers.h"
#include "platform/text/encoding.h"
#include "platform/text/text_encode.h"
#include "platform/text/text_helpers.h"
#include "product/product_values.h"

namespace engine {

namespace {

using product::ProductValues;
using Resolver = std::function<ResolvedToken(PlaceholderContext&)>;

// Product values taken as they stand in the run's copy.
constexpr std::pair<const char*, std::string ProductValues::*> kProductNames[] = {
    {"|ProgramName|", &ProductValues::Program_Name},
    {"|ProgramVersion|", &ProductValues::Program_Version},
    {"|ProgramNameDefis|", &ProductValues::Program_Name_Slug},
    {"|SoftwareType|", &ProductValues::Program_Type},
    {"|ProgramType|", &ProductValues::Program_Type},
    {"|ReleaseStatus|", &ProductValues::Program_Release_Status},
    {"|RMonth|", &ProductValues::Program_Release_Month},
    {"|RYear|", &ProductValues::Program_Release_Year},
    {"|ProgramChangeInfo|", &ProductValues::Program_Change_Info},
    {"|ProgramLimitations|", &ProductValues::Program_Limitations},
    {"|SysReq|", &ProductValues::Program_System_Requirements},
    {"|OSSupport|", &ProductValues::Program_OS_Support},
    {"|OSSupportShort|", &ProductValues::Program_OS_Support_Short},
    {"|ProgramLanguages|", &ProductValues::Program_Language},
    {"|MainLanguage|", &ProductValues::Main_Language},
    {"|ExtraLanguagesWinSite|", &ProductValues::Extra_Languages},
    {"|ProgramSpecificCategory|", &ProductValues::Program_Specific_Category},
    {"|ProgramCategories|", &ProductValues::Program_Categories},
    {"|KeyWord1|", &ProductValues::Keyword_1},
    {"|KeyWord2|", &ProductValues::Keyword_2},
    {"|KeyWord3|", &ProductValues::Keyword_3},
    {"|KeyWord4|", &ProductValues::Keyword_4},
    {"|KeyWord5|", &ProductValues::Keyword_5},
    {"|EULA|", &ProductValues::EULA},
    {"|Permissions|", &ProductValues::Distribution_Permissions},
    {"|GeneralFileName|", &ProductValues::Filename_Generic},
    {"|SizeB|", &ProductValues::File_Size_Bytes},
    {"|SizeK|", &ProductValues::File_Size_K},
    {"|SizeM|", &ProductValues::File_Size_MB},
    {"|PADPath|", &ProductValues::Upload_PAD_Path},
    {"|FilePath|", &ProductValues::Upload_File_Path},
    {"|IconPath|", &ProductValues::Upload_Icon_Path},
    {"|ShotPath|", &ProductValues::Upload_Screenshot_Path},
    {"|PriceOther|", &ProductValues::Program_Cost_Other},
    {"|PriceOtherCode|", &ProductValues::Program_Cost_Other_Code},
    {"|ExpireCount|", &ProductValues::Expire_Count},
    {"|ExpireBasedOn|", &ProductValues::Expire_Based_On},
    {"|ExpireOtherInfo|", &ProductValues::Expire_Other_Info},
    {"|ExpireDD|", &ProductValues::Expire_Day},
    {"|ExpireMM|", &ProductValues::Expire_Month},
    {"|ExpireY|", &ProductValues::Expire_Year},
    {"|InfoURL|", &ProductValues::Application_Info_URL},
    {"|OrderURL|", &ProductValues::Application_Order_URL},
    {"|OrderURLAff|", &ProductValues::Effective_Order_URL},
    {"|BackLink|", &ProductValues::Links_Page},
    {"|ShotURL|", &ProductValues::Application_Screenshot_URL},
    {"|SmallShotURL|", &ProductValues::Application_Small_Screenshot_URL},
    {"|IconURL|", &ProductValues::Application_Icon_URL},
    {"|PADURL|", &ProductValues::Application_XML_File_URL},
    {"|Download1|", &ProductValues::Primary_Download_URL},
    {"|Download2|", &ProductValues::Secondary_Download_URL},
    {"|Download3|", &ProductValues::Additional_Download_URL_1},
    {"|Download4|", &ProductValues::Additional_Download_URL_2},
    {"|DownloadHTTP|", &ProductValues::Download_HTTP_URL},
    {"|DownloadFTP|", &ProductValues::Download_FTP_URL},
    {"|Company|", &ProductValues::Company_Name},
    {"|Address1|", &ProductValues::Address_1},
    {"|Address2|", &ProductValues::Address_2},
    {"|City|", &ProductValues::City_Town},
    {"|Province|", &ProductValues::State_Province},
    {"|PostalZip|", &ProductValues::Zip_Postal_Code},
    {"|Country|", &ProductValues::Country},
    {"|CompanyWebSite|", &ProductValues::Company_WebSite_URL},
    {"|ContactFirstName|", &ProductValues::Contact_First_Name},
    {"|ContactLastName|", &ProductValues::Contact_Last_Name},
    {"|ContactEmail|", &ProductValues::Contact_Email},
    {"|GeneralEmail|", &ProductValues::General_Email},
    {"|SalesEmail|", &ProductValues::Sales_Email},
    {"|SupportEmail|", &ProductValues::Support_Email},
    {"|GeneralPhone|", &ProductValues::General_Phone},
    {"|ContactPhone|", &ProductValues::General_Phone},
    {"|ContactFax|", &ProductValues::Fax_Phone},
    {"|ASPMemberYN|", &ProductValues::ASP_Member},
    {"|ASPNumber|", &ProductValues::ASP_Member_Number},
    {"|ASPMemberWinSite|", &ProductValues::ASP_Member_Flag},
    {"|TPAMemberWinSite|", &ProductValues::TPA_Member_Flag},
    {"|RegNowID|", &ProductValues::RegNow_ID},
    {"|RegNowCompanyID|", &ProductValues::RegNow_Company_ID},
    {"|RegNowURL|", &ProductValues::RegNow_Order_URL},
    {"|RegNowCommission|", &ProductValues::RegNow_Commission},
    {"|RegSoftID|", &ProductValues::RegSoft_ID},
    {"|RegSoftURL|", &ProductValues::RegSoft_Order_URL},
    {"|RegSoftCommission|", &ProductValues::RegSoft_Commission},
    {"|ShareItID|", &ProductValues::ShareIt_ID},
    {"|ShareItCompanyID|", &ProductValues::ShareIt_Company_ID},
    {"|ShareItURL|", &ProductValues::ShareIt_Order_URL},
    {"|ShareItCommission|", &ProductValues::ShareIt_Commission},
    {"|eSellerateID|", &ProductValues::eSellerate_ID},
    {"|eSellerateURL|", &ProductValues::eSellerate_Order_URL},
    {"|eSellerateCommission|", &ProductValues::eSellerate_Commission},
    {"|RegKey|", &ProductValues::Review_Registration_Key},
    {"|RegKeyWinPicks|", &ProductValues::WinPicks_Code},
    {"|FDepotRegKey|", &ProductValues::FDepot_Code},
};

// Run, site and step variables read under their own names (and three under others).
constexpr std::pair<const char*, std::string RunVariables::*> kVariableNames[] = {
    {"|ProgramNameSpecial|", &RunVariables::ProgramNameSpecial},
    {"|ProgramNameExact|", &RunVariables::ProgramNameExact},
    {"|ProgramName10|", &RunVariables::ProgramName10},
    {"|ProgramName20|", &RunVariables::ProgramName20},
    {"|ProgramName30|", &RunVariables::ProgramName30},
    {"|AdSupported|", &RunVariables::AdSupported},
    {"|ASPMemberYesNo|", &RunVariables::ASPMemberYesNo},
    {"|TPAMemberYesNo|", &RunVariables::TPAMemberYesNo},
    {"|PriceDollars|", &RunVariables::PriceDollars},
    {"|PriceCents|", &RunVariables::PriceCents},
    {"|TodayD|", &RunVariables::TodayD},
    {"|TodayM|", &RunVariables::TodayM},
    {"|TodayDD|", &RunVariables::TodayDD},
    {"|TodayMM|", &RunVariables::TodayMM},
    {"|TodayYear|", &RunVariables::TodayYear},
    {"|TodayYY|", &RunVariables::TodayYY},
    {"|ReleaseD|", &RunVariables::ReleaseD},
    {"|ReleaseM|", &RunVariables::ReleaseM},
    {"|ReleaseDD|", &RunVariables::ReleaseDD},
    {"|ReleaseMM|", &RunVariables::ReleaseMM},
    {"|ReleaseYY|", &RunVariables::ReleaseYY},
    {"|ExpiresAfterAndBasedOn|", &RunVariables::ExpiresAfterAndBasedOn},
    {"|ExpireMonthWinSite|", &RunVariables::ExpireMonthWinSite},
    {"|TimeLimitWinSite|", &RunVariables::TimeLimitWinSite},
    {"|FunctionLimitWinSite|", &RunVariables::FunctionLimitWinSite},
    {"|IsBeta|", &RunVariables::IsBeta},
    {"|KeyWordsSpace|", &RunVariables::KeyWordsSpace},
    {"|InstallSupport|", &RunVariables::InstallSupport},
    {"|TopDownloadsCat|", &RunVariables::TopDownloadsCat},
    {"|TodayY|", &RunVariables::TodayYear},
    {"|#Days|", &RunVariables::TrialDays},
    {"|#Uses|", &RunVariables::TrialUses},
    {"|Category|", &RunVariables::StepCategory},
    {"|SubCategory|", &RunVariables::StepSubCategory},
    {"|SiteLogin|", &RunVariables::SiteLogin},
    {"|SiteEMailLogin|", &RunVariables::SiteEMailLogin},
    {"|SitePassword|", &RunVariables::SitePassword},
    {"|AffiliateID|", &RunVariables::AffiliateID},
    {"|RequestEmail|", &RunVariables::RequestEmail},
    {"|RequestLogin|", &RunVariables::RequestLogin},
};

// Recognised names that nothing sets.
constexpr const char* kEmptyNames[] = {
    "|ReceivedAwards|",
    "|IsNew|",
    "|IsUpdate|",
    "|UpdateBool|",
    "|WebAtPrice|",
    "|Add-Update-StuffAll|",
    "|Add-Update-ABCdatos|",
    "|Add-Update-Slaughter|",
    "|Add-Update-GrassHeap|",
    "|Add-Update-Rad|",
};

ResolvedToken Text(std::string text) {
    return {std::move(text), false};
}

// The address without its scheme; only addresses that start with "HTT" or "FTP" have one.
std::string CutScheme(const std::string& address) {
    const std::string head = address.substr(0, 3);
    if (!platform::ContainsNoCase(head, "HTT") && !platform::ContainsNoCase(head, "FTP")) {
        return {};
    }
    return platform::StripUrlScheme(address);
}

// The prices are held back from the sites that take none.
Resolver Price(std::function<std::string(PlaceholderContext&)> value) {
    return [value = std::move(value)](PlaceholderContext& c) {
        if (!IsNotWinSite(c.CurrentSiteName))
            return Text({});
        return Text(value(c));
    };
}

std::string EuroPrice(const RunVariables& vars) {
    const auto dollars = platform::ParseFloat(platform::ToLocalDecimal(vars.PriceDollars));
    if (!dollars)
        throw platform::ConversionError("price is no number: " + vars.PriceDollars);
    const double euro = std::trunc(*dollars * 0.8003);
    if (!(std::fabs(euro) < 9e18))
        throw platform::ConversionError("price out of range");
    return std::to_string(static_cast<long long>(euro));
}

// Every name is distinct; a second entry for one would be a slip in the tables above.
class NameTable {
  public:
    Resolver& operator[](const std::string& name) {
        auto [it, added] = names_.try_emplace(name);
        if (!added)
            throw std::logic_error("placeholder listed twice: " + name);
        return it->second;
    }
    std::unordered_map<std::string, Resolver> Take() { return std::move(names_); }

  private:
    std::unordered_map<std::string, Resolver> names_;
};

// Texts made from the product's values.
void AddProductTextNames(NameTable& m) {
    m["|ProgramNameFirstLetter|"] = [](PlaceholderContext& c) {
        return Text(platform::UpperCaseCyr(platform::text::Utf8Left(c.Values.Program_Name, 1)));
    };
    const std::pair<const char*, std::string ProductValues::*> cuts[] = {
        {"|CutPADURL|", &ProductValues::Application_XML_File_URL},
        {"|CutDownload1|", &ProductValues::Primary_Download_URL},
        {"|CutInfoURL|", &ProductValues::Application_Info_URL},
        {"|CutCompanyWebSite|", &ProductValues::Company_WebSite_URL},
        {"|CutShotURL|", &ProductValues::Application_Screenshot_URL},
    };
    for (const auto& [name, member] : cuts) {
        m[name] = [member](PlaceholderContext& c) { return Text(CutScheme(c.Values.*member)); };
    }
    m["|IsRegNowSoftSeek|"] = [](PlaceholderContext& c) {
        return Text(c.Values.RegNow_ID.empty() ? "0" : "1");
    };
    m["|RegNowOrRegSoftID|"] = [](PlaceholderContext& c) {
        return Text(c.Values.RegNow_ID.empty() ? c.Values.RegSoft_ID : c.Values.RegNow_ID);
    };
    m["|ExpireD|"] = [](PlaceholderContext& c) {
        return Text(WithoutLeadingZero(c.Values.Expire_Day));
    };
    m["|ExpireM|"] = [](PlaceholderContext& c) {
        return Text(WithoutLeadingZero(c.Values.Expire_Month));
    };
}

// The prices in their several forms.
void AddPriceNames(NameTable& m) {
    m["|PriceEuro|"] = [](PlaceholderContext& c) { return Text(EuroPrice(c.Vars)); };
    m["|Price|"] = Price([](PlaceholderContext& c) { return c.Values.Program_Cost_Dollars; });
    m["|RoundedPrice|"] = Price([](PlaceholderContext& c) {
        if (!c.Vars.RoundedPriceValid) {
            throw platform::ConversionError("price is no whole number: " + c.Vars.FullPrice);
        }
        return c.Vars.RoundedPrice;
    });
    m["|FullPrice|"] = Price([](PlaceholderContext& c) { return c.Vars.FullPrice; });
    m["|PriceFull|"] = Price([](PlaceholderContext& c) { return c.Vars.FullPrice; });
}

// Texts made from the run's variables.
void AddRunTextNames(NameTable& m) {
    m["|LocalIP|"] = [](PlaceholderContext& c) { return Text(c.Vars.LocalIP); };
    m["|KeyWords|"] = [](PlaceholderContext& c) { return Text(c.Vars.SiteKeywords); };
    m["|KeyWordsShort|"] = [](PlaceholderContext& c) {
        return Text(platform::text::Utf8Left(c.Vars.SiteKeywords, 50));
    };
    const std::pair<const char*, std::string RunVariables::*> descriptions[] = {
        {"|Desc45|", &RunVariables::SiteDesc45},     {"|Desc80|", &RunVariables::SiteDesc80},
        {"|Desc250|", &RunVariables::SiteDesc250},   {"|Desc450|", &RunVariables::SiteDesc450},
        {"|Desc2000|", &RunVariables::SiteDesc2000},
    };
    for (const auto& [name, member] : descriptions) {
        m[name] = [member](PlaceholderContext& c) {
            return Text(platform::CollapseSpacesW(c.Vars.*member));
        };
    }
    for (const int limit : {8, 10, 12}) {
        const std::string suffix = "-Limit" + std::to_string(limit) + "|";
        m["|SiteLogin" + suffix] = [limit](PlaceholderContext& c) {
            return Text(platform::text::Utf8Left(c.Vars.SiteLogin, limit));
        };
        m["|SitePassword" + suffix] = [limit](PlaceholderContext& c) {
            return Text(platform::text::Utf8Left(c.Vars.SitePassword, limit));
        };
    }
    m["|ExpireLimitationsBrother|"] = [](PlaceholderContext& c) {
        return Text(platform::text::Utf8Left(c.Vars.ExpiresAfterAndBasedOn, 50));
    };
}

// The product's values and the run's variables as they are.
void AddPlainNames(NameTable& m) {
    for (const auto& [name, member] : kProductNames) {
        m[name] = [member](PlaceholderContext& c) { return Text(c.Values.*member); };
    }
    for (const auto& [name, member] : kVariableNames) {
        m[name] = [member](PlaceholderContext& c) { return Text(c.Vars.*member); };
    }
    // Extracted from reply pages or set by site rules: data, never expanded again.
    for (std::size_t i = 0; i < std::tuple_size_v<decltype(RunVariables::Custom)>; ++i) {
        m["|Custom" + std::to_string(i + 1) + "|"] = [i](PlaceholderContext& c) {
            return ResolvedToken{UnmarkData(c.Vars.Custom[i]), true};
        };
    }
}

// The site's value tables and check boxes, and the names that stand for nothing.
void AddSiteNames(NameTable& m) {
    for (int i = 0; i <= static_cast<int>(ValueTableMember::TextArea); ++i) {
        const auto member = static_cast<ValueTableMember>(i);
        m[ValueTablePlaceholder(member)] = [member](PlaceholderContext& c) {
            return Text(c.ValueTables ? c.ValueTables->Value(member, c) : std::string());
        };
    }
    for (int i = 0; i < kCheckboxCount; ++i) {
        const auto box = static_cast<Checkbox>(i);
        m[CheckboxPlaceholder(box)] = [box](PlaceholderContext& c) {
            return Text(c.Checkboxes ? c.Checkboxes->Value(box) : std::string());
        };
    }
    for (const char* name : kEmptyNames) {
        m[name] = [](PlaceholderContext&) { return Text({}); };
    }
    m["||"] = [](PlaceholderContext&) { return Text("||"); };
}

std::unordered_map<std::string, Resolver> BuildNames() {
    NameTable m;
    AddProductTextNames(m);
    AddPriceNames(m);
    AddRunTextNames(m);
    AddPlainNames(m);
    AddSiteNames(m);
    return m.Take();
}

}  // namespace

std::optional<ResolvedToken> ExactPlaceholderValue(std::string_view token,
                                                   PlaceholderContext& context) {
    static const std::unordered_map<std::string, Resolver> names = BuildNames();
    const auto found = names.find(std::string(token));
    if (found == names.end())
        return std::nullopt;
    return found->second(context);
}

}  // namespace engine
