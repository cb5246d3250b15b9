#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct PlaceholderContext;

// The site value tables a placeholder can ask for, one per table member.
enum class ValueTableMember {
    OSSupportSelect,
    AffiliateSelect,
    InstallSupportSelect,
    ProgramTypeSelect,
    CountrySelect,
    StateSelect,
    SizeSelect,
    MonthSelect,
    BetaSelect,
    ExpireSelect,
    ExpireBaseSelect,
    ReleaseStatusSelect,
    LanguageSelect,
    TextArea,
};

// The current site's value tables, as the placeholders see them. A lookup that fails (a
// missing table, a label that is no number) raises an exception; the placeholder routine turns
// it into a failed step. Members that expand texts of their own (the text area, the expiry
// table) call ExpandPlaceholdersW with the context they are given.
class ISiteValueTables {
  public:
    virtual ~ISiteValueTables() = default;
    virtual std::string Value(ValueTableMember member, PlaceholderContext& context) = 0;
};

// The check-box values of the current site, "on" or empty.
enum class Checkbox {
    ASPMember,
    TPAMember,
    Beta,
    RegNow,
    RegSoft,
    ShareIt,
    eSellerate,
    W9x,
    WNT,
    WCE,
    W95,
    W98,
    WME,
    WNT3x,
    WNT4x,
    W31,
    WXP,
    W2000,
    W2003,
    Palm10,
    Palm20,
    Palm21,
    Palm30,
    Palm31,
    Palm32,
    Palm40,
    Palm50,
    PalmOSAny,
    Pocket,
    Symbian,
    Mac86k,
    MacPPC,
    MacOSX,
    MacOther,
    MacAny,
    Unix,
    Linux,
    MSDOS,
    BEOS,
    OS2,
    OS2Warp,
    OS2Warp4,
    English,
    German,
    Spanish,
    French,
    Italian,
    Japanese,
    ChineseS,
    ChineseT,
    Russian,
    Expires,
    IncludesVB,
    IncludesDX,
    IncludesJAVA,
    Freeware,
    Shareware,
    Demo,
    EDays,
    EUses,
    EOther,
};
inline constexpr int kCheckboxCount = static_cast<int>(Checkbox::EOther) + 1;

class ICheckboxValues {
  public:
    virtual ~ICheckboxValues() = default;
    virtual std::string Value(Checkbox box) const = 0;
};

// The placeholder of a check box ("|ChkEnglish|") and back.
std::string CheckboxPlaceholder(Checkbox box);
std::optional<Checkbox> CheckboxFromPlaceholder(std::string_view token);

// The placeholder of a value table ("|OSSupportSelect|") and back.
std::string ValueTablePlaceholder(ValueTableMember member);
std::optional<ValueTableMember> ValueTableFromPlaceholder(std::string_view token);

}  // namespace engine
