#include "engine/steps/placeholder_vocabulary.h"

#include <array>
#include <utility>

namespace engine {

namespace {

constexpr std::array<std::pair<ValueTableMember, const char*>, 14> kValueTables = {{
    {ValueTableMember::OSSupportSelect, "|OSSupportSelect|"},
    {ValueTableMember::AffiliateSelect, "|AffiliateSelect|"},
    {ValueTableMember::InstallSupportSelect, "|InstallSupportSelect|"},
    {ValueTableMember::ProgramTypeSelect, "|ProgramTypeSelect|"},
    {ValueTableMember::CountrySelect, "|CountrySelect|"},
    {ValueTableMember::StateSelect, "|StateSelect|"},
    {ValueTableMember::SizeSelect, "|SizeSelect|"},
    {ValueTableMember::MonthSelect, "|MonthSelect|"},
    {ValueTableMember::BetaSelect, "|BetaSelect|"},
    {ValueTableMember::ExpireSelect, "|ExpireSelect|"},
    {ValueTableMember::ExpireBaseSelect, "|ExpireBaseSelect|"},
    {ValueTableMember::ReleaseStatusSelect, "|ReleaseStatusSelect|"},
    {ValueTableMember::LanguageSelect, "|LanguageSelect|"},
    {ValueTableMember::TextArea, "|TextArea|"},
}};

constexpr std::array<std::pair<Checkbox, const char*>, kCheckboxCount> kCheckboxes = {{
    {Checkbox::ASPMember, "|ChkASPMember|"},
    {Checkbox::TPAMember, "|ChkTPAMember|"},
    {Checkbox::Beta, "|ChkBeta|"},
    {Checkbox::RegNow, "|ChkRegNow|"},
    {Checkbox::RegSoft, "|ChkRegSoft|"},
    {Checkbox::ShareIt, "|ChkShareIt|"},
    {Checkbox::eSellerate, "|ChkeSellerate|"},
    {Checkbox::W9x, "|ChkW9x|"},
    {Checkbox::WNT, "|ChkWNT|"},
    {Checkbox::WCE, "|ChkWCE|"},
    {Checkbox::W95, "|ChkW95|"},
    {Checkbox::W98, "|ChkW98|"},
    {Checkbox::WME, "|ChkWME|"},
    {Checkbox::WNT3x, "|ChkWNT3x|"},
    {Checkbox::WNT4x, "|ChkWNT4x|"},
    {Checkbox::W31, "|ChkW31|"},
    {Checkbox::WXP, "|ChkWXP|"},
    {Checkbox::W2000, "|ChkW2000|"},
    {Checkbox::W2003, "|ChkW2003|"},
    {Checkbox::Palm10, "|ChkPalm10|"},
    {Checkbox::Palm20, "|ChkPalm20|"},
    {Checkbox::Palm21, "|ChkPalm21|"},
    {Checkbox::Palm30, "|ChkPalm30|"},
    {Checkbox::Palm31, "|ChkPalm31|"},
    {Checkbox::Palm32, "|ChkPalm32|"},
    {Checkbox::Palm40, "|ChkPalm40|"},
    {Checkbox::Palm50, "|ChkPalm50|"},
    {Checkbox::PalmOSAny, "|ChkPalmOSAny|"},
    {Checkbox::Pocket, "|ChkPocket|"},
    {Checkbox::Symbian, "|ChkSymbian|"},
    {Checkbox::Mac86k, "|ChkMac86k|"},
    {Checkbox::MacPPC, "|ChkMacPPC|"},
    {Checkbox::MacOSX, "|ChkMacOSX|"},
    {Checkbox::MacOther, "|ChkMacOther|"},
    {Checkbox::MacAny, "|ChkMacAny|"},
    {Checkbox::Unix, "|ChkUnix|"},
    {Checkbox::Linux, "|ChkLinux|"},
    {Checkbox::MSDOS, "|ChkMSDOS|"},
    {Checkbox::BEOS, "|ChkBEOS|"},
    {Checkbox::OS2, "|ChkOS2|"},
    {Checkbox::OS2Warp, "|ChkOS2Warp|"},
    {Checkbox::OS2Warp4, "|ChkOS2Warp4|"},
    {Checkbox::English, "|ChkEnglish|"},
    {Checkbox::German, "|ChkGerman|"},
    {Checkbox::Spanish, "|ChkSpanish|"},
    {Checkbox::French, "|ChkFrench|"},
    {Checkbox::Italian, "|ChkItalian|"},
    {Checkbox::Japanese, "|ChkJapanese|"},
    {Checkbox::ChineseS, "|ChkChineseS|"},
    {Checkbox::ChineseT, "|ChkChineseT|"},
    {Checkbox::Russian, "|ChkRussian|"},
    {Checkbox::Expires, "|ChkExpires|"},
    {Checkbox::IncludesVB, "|ChkIncludesVB|"},
    {Checkbox::IncludesDX, "|ChkIncludesDX|"},
    {Checkbox::IncludesJAVA, "|ChkIncludesJAVA|"},
    {Checkbox::Freeware, "|ChkFreeware|"},
    {Checkbox::Shareware, "|ChkShareware|"},
    {Checkbox::Demo, "|ChkDemo|"},
    {Checkbox::EDays, "|ChkEDays|"},
    {Checkbox::EUses, "|ChkEUses|"},
    {Checkbox::EOther, "|ChkEOther|"},
}};

}  // namespace

std::string CheckboxPlaceholder(Checkbox box) {
    for (const auto& [member, name] : kCheckboxes) {
        if (member == box)
            return name;
    }
    return {};
}

std::optional<Checkbox> CheckboxFromPlaceholder(std::string_view token) {
    for (const auto& [member, name] : kCheckboxes) {
        if (token == name)
            return member;
    }
    return std::nullopt;
}

std::string ValueTablePlaceholder(ValueTableMember member) {
    for (const auto& [table, name] : kValueTables) {
        if (table == member)
            return name;
    }
    return {};
}

std::optional<ValueTableMember> ValueTableFromPlaceholder(std::string_view token) {
    for (const auto& [table, name] : kValueTables) {
        if (token == name)
            return table;
    }
    return std::nullopt;
}

}  // namespace engine
