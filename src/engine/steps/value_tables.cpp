#include "engine/steps/value_tables.h"

#include <cstdint>

#include "engine/steps/placeholders.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_helpers.h"
#include "sitedb/site_database.h"

namespace engine {

namespace {

using platform::TextContainsNoCase;
using Words = std::vector<std::string>;

using platform::AsciiUpper;
using platform::EqualsNoCase;

const product::ProductValues& Product(const ValueTableContext& context) {
    if (!context.Product)
        throw ValueTableError("no product values");
    return *context.Product;
}

platform::Lines Block(const ValueTableContext& context, const std::string& extension) {
    return context.Block ? context.Block(extension) : platform::Lines{};
}

std::vector<ValueRow> Table(const ValueTableContext& context, const std::string& extension) {
    return ReadValueTable(Block(context, extension));
}

std::string Expand(const ValueTableContext& context, const std::string& text) {
    return context.Expand ? context.Expand(text) : text;
}

int Score(const std::string& label, const Words& words) {
    int score = 0;
    for (const std::string& word : words)
        score += TextContainsNoCase(label, word) ? 1 : 0;
    return score;
}

// The first best row, and its score.
std::pair<const ValueRow*, int> BestRow(const std::vector<ValueRow>& rows, const Words& words) {
    if (rows.empty())
        throw ValueTableError("the site's value table has no complete row");
    const ValueRow* best = &rows.front();
    int bestScore = -1;
    for (const ValueRow& row : rows) {
        const int score = Score(row.Label, words);
        if (score > bestScore) {
            best = &row;
            bestScore = score;
        }
    }
    return {best, bestScore};
}

// A whole number, blanks around it allowed.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -value : value;
}

std::int64_t NumberOrFail(std::string_view text, std::string_view what) {
    const auto number = WholeNumber(text);
    if (!number) {
        throw ValueTableError(std::string(what) + " '" + std::string(text) +
                              "' is not a whole number");
    }
    return *number;
}

struct Named {
    const char* name;
    const char* word;
};

constexpr Named kPalm[] = {
    {"Palm OS 1.0", "PalmOS10"}, {"Palm OS 2.0", "PalmOS20"}, {"Palm OS 2.1", "PalmOS21"},
    {"Palm OS 3.0", "PalmOS30"}, {"Palm OS 3.1", "PalmOS31"}, {"Palm OS 3.2", "PalmOS32"},
    {"Palm OS 4.0", "PalmOS40"}, {"Palm OS 5", "PalmOS5"},
};
constexpr Named kOS2[] = {
    {"OS/2", "OS/2"}, {"OS/2 Warp", "OS/2Warp"}, {"OS/2 Warp 4", "OS/2Warp4"}};
constexpr Named kMac[] = {{"Mac 68k", "Mac68k"},
                          {"Mac PPC", "MacPPC"},
                          {"Mac OS X", "MacOSX"},
                          {"Mac Other", "MacOther"}};
constexpr const char* kOtherSystems[] = {"Unix", "Linux", "MS-DOS", "BEOS"};

void AddNTWords(std::string_view os, const std::vector<ValueRow>& osRows, Words& words) {
    bool splitNT = false;
    for (const ValueRow& row : osRows) {
        splitNT =
            splitNT || TextContainsNoCase(row.Label, "NT3") || TextContainsNoCase(row.Label, "NT4");
    }
    if (splitNT) {
        if (TextContainsNoCase(os, "4.x"))
            words.push_back("NT4");
        if (TextContainsNoCase(os, "3.x"))
            words.push_back("NT3");
        if (TextContainsNoCase(os, "4.x"))
            words.push_back("NT 4");
        if (TextContainsNoCase(os, "3.x"))
            words.push_back("NT 3");
    } else if (TextContainsNoCase(os, "WinNT")) {
        words.push_back("NT");
    }
}

// The words of the first palmRows Palm systems ("Palm_OS" after them when one of the first six
// is there), then OS/2, Pocket PC and Symbian.
void AddHandheldAndOS2Words(std::string_view os, std::size_t palmRows, Words& words) {
    const auto has = [&](const char* t) { return TextContainsNoCase(os, t); };
    bool earlyPalm = false;
    for (std::size_t i = 0; i < palmRows; ++i) {
        if (has(kPalm[i].name)) {
            words.push_back(kPalm[i].word);
            earlyPalm = earlyPalm || i < 6;
        }
    }
    if (earlyPalm)
        words.push_back("Palm_OS");
    for (const Named& n : kOS2) {
        if (has(n.name))
            words.push_back(n.word);
    }
    if (has("Pocket PC"))
        words.push_back("Pocket");
    if (has("Symbian")) {
        words.push_back("Symbian");
        words.push_back("CellPhone");
    }
}

bool AnyOf(std::string_view os, std::initializer_list<const char*> texts) {
    for (const char* t : texts) {
        if (TextContainsNoCase(os, t))
            return true;
    }
    return false;
}

// The OS words of the multi-select, in the order the rows are noted in.
Words MultiSelectOSWords(std::string_view os, const std::vector<ValueRow>& osRows) {
    const auto has = [&](const char* t) { return TextContainsNoCase(os, t); };
    Words words;
    AddHandheldAndOS2Words(os, 6, words);
    bool mac = false;
    for (const Named& n : kMac) {
        if (has(n.name)) {
            words.push_back(n.word);
            mac = true;
        }
    }
    if (mac)
        words.push_back("Mac_OS");
    for (std::size_t i = 0; i < 6; ++i) {
        if (has(kPalm[i].name))
            words.push_back(kPalm[i].name);
    }
    for (const Named& n : kOS2) {
        if (has(n.name))
            words.push_back(n.name);
    }
    for (const Named& n : kMac) {
        if (has(n.name))
            words.push_back(n.name);
    }
    for (const char* other : kOtherSystems) {
        if (has(other))
            words.push_back(other);
    }
    for (const char* w : {"95", "98", "XP", "ME", "2000", "2003"}) {
        if (has(w))
            words.push_back(w);
    }
    if (has("2000"))
        words.push_back("2k");
    if (has("Windows CE"))
        words.push_back("CE");
    if (has("3.1x"))
        words.push_back("3.1");
    if (AnyOf(os, {"95", "98", "ME"}))
        words.push_back("9x");
    AddNTWords(os, osRows, words);
    return words;
}

std::string Left(std::string_view text, std::size_t count) {
    return platform::text::Utf8Left(text, count);
}

}  // namespace

std::vector<ValueRow> ReadValueTable(const platform::Lines& lines) {
    std::vector<ValueRow> rows;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
        rows.push_back({lines[i], lines[i + 1]});
    return rows;
}

std::string BestRowValue(const std::vector<ValueRow>& rows, const Words& words) {
    return BestRow(rows, words).first->Value;
}

Words OSWords(std::string_view os, const std::vector<ValueRow>& osRows) {
    const auto has = [&](const char* t) { return TextContainsNoCase(os, t); };
    Words words;
    if (has("3.1x"))
        words.push_back("3.1");
    if (has("95"))
        words.push_back("95");
    if (has("Windows CE"))
        words.push_back("CE");
    if (has("98"))
        words.push_back("98");
    if (has("XP"))
        words.push_back("XP");
    if (has("ME"))
        words.push_back("ME");
    if (has("2000")) {
        words.push_back("2000");
        words.push_back("2003");
        words.push_back("2k");
    }
    AddHandheldAndOS2Words(os, std::size(kPalm), words);
    for (const Named& n : kMac) {
        if (has(n.name))
            words.push_back(n.word);
    }
    for (const Named& n : kPalm) {
        if (has(n.name))
            words.push_back(n.name);
    }
    for (const Named& n : kOS2) {
        if (has(n.name))
            words.push_back(n.name);
    }
    bool mac = false;
    for (const Named& n : kMac) {
        if (has(n.name)) {
            words.push_back(n.name);
            mac = true;
        }
    }
    if (mac)
        words.push_back("Mac_OS");
    for (const char* other : kOtherSystems) {
        if (has(other))
            words.push_back(other);
    }
    if (AnyOf(os, {"95", "98", "ME"}))
        words.push_back("9x");
    AddNTWords(os, osRows, words);
    return words;
}

std::string MapOSSupport(const ValueTableContext& context) {
    const auto rows = Table(context, ".os");
    return BestRowValue(rows, OSWords(Product(context).Program_OS_Support, rows));
}

std::string MapAffiliate(const ValueTableContext& context) {
    const product::ProductValues& p = Product(context);
    Words words;
    if (!p.RegNow_ID.empty())
        words.push_back("RegNow");
    if (!p.ShareIt_ID.empty())
        words.push_back("ShareIt");
    if (!p.RegSoft_ID.empty())
        words.push_back("RegSoft");
    if (!p.eSellerate_ID.empty())
        words.push_back("eSellerate");
    const auto rows = Table(context, ".aff");
    const ValueRow& row = *BestRow(rows, words).first;
    if (context.AffiliateID) {
        const struct {
            const char* service;
            const std::string& id;
        } kIds[] = {{"RegNow", p.RegNow_ID},
                    {"RegSoft", p.RegSoft_ID},
                    {"eSellerate", p.eSellerate_ID},
                    {"ShareIt", p.ShareIt_ID}};
        for (const auto& id : kIds) {
            if (TextContainsNoCase(row.Label, id.service)) {
                *context.AffiliateID = id.id;
                break;
            }
        }
    }
    return row.Value;
}

std::string MapInstallSupport(const ValueTableContext& context) {
    const std::string& support = Product(context).Program_Install_Support;
    Words words;
    if (EqualsNoCase(support, "Install and Uninstall")) {
        words = {"Install", "Uninstall", "and", "&", "both", "both"};
    } else if (EqualsNoCase(support, "INSTALL ONLY")) {
        words = {"Install", "Only"};
    } else if (EqualsNoCase(support, "UNINSTALL ONLY")) {
        words = {"Uninstall", "Only"};
    } else if (EqualsNoCase(support, "No Install Support")) {
        words = {"No", "None", "Install"};
    }
    return BestRowValue(Table(context, ".ins"), words);
}

std::string MapProgramType(const ValueTableContext& context) {
    const std::string& type = Product(context).Program_Type;
    const auto rows = Table(context, ".typ");
    const auto isOneOf = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (EqualsNoCase(type, n))
                return true;
        }
        return false;
    };
    if (auto [row, score] = BestRow(rows, {type}); score > 0)
        return row->Value;
    Words second;
    if (isOneOf({"Shareware", "Postcardware", "Crippleware"}))
        second.push_back("Shareware");
    if (isOneOf({"Commercial", "Demo"}))
        second.push_back("Demo");
    if (isOneOf({"Freeware", "Adware"}))
        second.push_back("Free");
    if (auto [row, score] = BestRow(rows, second); score > 0)
        return row->Value;
    Words third;
    if (isOneOf({"Shareware", "Postcardware", "Commercial", "Demo", "Crippleware"})) {
        third.push_back("Shareware");
    }
    if (isOneOf({"Freeware", "Adware"}))
        third.push_back("Free");
    return BestRowValue(rows, third);
}

std::string MapCountry(const ValueTableContext& context) {
    const std::string& country = Product(context).Country;
    const bool uk = AsciiUpper(country) == "UK" || TextContainsNoCase(country, "kingdom");
    return BestRowValue(Table(context, ".cou"), {uk ? std::string("United Kingdom") : country});
}

std::string MapState(const ValueTableContext& context) {
    return BestRowValue(Table(context, ".sta"), {Product(context).Country});
}

std::string MapSize(const ValueTableContext& context) {
    const auto rows = Table(context, ".siz");
    if (rows.empty())
        throw ValueTableError("the site's size table has no complete row");
    const std::int64_t size = NumberOrFail(Product(context).File_Size_Bytes, "file size");
    const ValueRow* best = nullptr;
    std::int64_t bestLabel = 0;
    for (const ValueRow& row : rows) {
        const std::int64_t label = NumberOrFail(row.Label, "size label");
        if (label <= size && (!best || label >= bestLabel)) {
            best = &row;
            bestLabel = label;
        }
    }
    return (best ? best : &rows.front())->Value;
}

std::string MapMonth(const ValueTableContext& context) {
    return BestRowValue(Table(context, ".mon"), {context.ReleaseM});
}

std::string MapBeta(const ValueTableContext& context) {
    return BestRowValue(Table(context, ".bet"), {context.IsBeta == "Yes" ? "Yes" : "No"});
}

std::string MapReleaseStatus(const ValueTableContext& context) {
    const std::string& status = Product(context).Program_Release_Status;
    Words words;
    for (const char* w : {"minor", "major", "new", "beta", "alpha", "media"}) {
        if (TextContainsNoCase(status, w)) {
            words.push_back(w);
            break;
        }
    }
    return BestRowValue(Table(context, ".rel"), words);
}

std::string MapLanguage(const ValueTableContext& context) {
    const std::string& languages = Product(context).Program_Language;
    Words words;
    std::size_t start = 0;
    while (start <= languages.size()) {
        std::size_t comma = languages.find(',', start);
        if (comma == std::string::npos)
            comma = languages.size();
        std::string_view item(languages.data() + start, comma - start);
        if (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        if (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        words.push_back(AsciiUpper(Left(item, 3)));
        start = comma + 1;
    }
    return BestRowValue(Table(context, ".lng"), words);
}

std::string MapExpire(const ValueTableContext& context) {
    const std::string& count = Product(context).Expire_Count;
    const std::string key = !count.empty() && count != "0" ? count : "0";
    // The key is compared as a number written the usual way, so "045" is in no range.
    const auto keyNumber = WholeNumber(key);
    const bool keyIsPlain = keyNumber && std::to_string(*keyNumber) == key;
    const auto rows = Table(context, ".exp");
    if (rows.empty())
        throw ValueTableError("the site's expiry table has no complete row");
    const ValueRow* match = nullptr;
    for (const ValueRow& row : rows) {
        const std::size_t dash = row.Label.find('-');
        bool matches = false;
        if (dash == std::string::npos) {
            matches = row.Label == key;
        } else {
            const std::int64_t lo = NumberOrFail(row.Label.substr(0, dash), "expiry range");
            const std::int64_t hi = NumberOrFail(row.Label.substr(dash + 1), "expiry range");
            matches = keyIsPlain && lo <= *keyNumber && *keyNumber <= hi;
        }
        if (matches)
            match = &row;
    }
    return Expand(context, (match ? match : &rows.front())->Value);
}

std::string MapExpireBasedOn(const ValueTableContext& context) {
    const product::ProductValues& p = Product(context);
    std::string key = p.Expire_Based_On;
    if (!p.Expire_Count.empty() && p.Expire_Count != "0" && !p.Expire_Day.empty())
        key = "Date";
    const platform::Lines block = Block(context, ".exb");
    if (block.empty())
        return {};
    const auto rows = ReadValueTable(block);
    const auto search = [&](const std::string& k) -> const ValueRow* {
        for (const ValueRow& row : rows) {
            if (TextContainsNoCase(row.Label, k))
                return &row;
        }
        return nullptr;
    };
    const ValueRow* row = search(key);
    if (!row && key == "Date")
        row = search("Either/Or");
    return row ? row->Value : std::string();
}

std::string TextAreaValue(const ValueTableContext& context) {
    std::string text;
    const platform::Lines lines = Block(context, ".are");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += Expand(context, lines[i]);
    }
    return text;
}

std::optional<std::string> SiteTablePlaceholderValue(const ValueTableContext& context,
                                                     std::string_view token) {
    using Member = std::string (*)(const ValueTableContext&);
    static const struct {
        const char* token;
        Member member;
    } kMembers[] = {
        {"|OSSupportSelect|", &MapOSSupport},
        {"|AffiliateSelect|", &MapAffiliate},
        {"|InstallSupportSelect|", &MapInstallSupport},
        {"|ProgramTypeSelect|", &MapProgramType},
        {"|CountrySelect|", &MapCountry},
        {"|StateSelect|", &MapState},
        {"|SizeSelect|", &MapSize},
        {"|MonthSelect|", &MapMonth},
        {"|BetaSelect|", &MapBeta},
        {"|ExpireSelect|", &MapExpire},
        {"|ExpireBaseSelect|", &MapExpireBasedOn},
        {"|ReleaseStatusSelect|", &MapReleaseStatus},
        {"|LanguageSelect|", &MapLanguage},
        {"|TextArea|", &TextAreaValue},
    };
    for (const auto& m : kMembers) {
        if (token == m.token)
            return m.member(context);
    }
    return std::nullopt;
}

SiteBlockReader SiteBlocksOf(const sitedb::SiteDatabase& database, std::string siteName,
                             std::string key) {
    return [&database, siteName = std::move(siteName),
            key = std::move(key)](const std::string& extension) {
        const std::string_view selector = !extension.empty() && extension[0] == '.'
                                              ? std::string_view(extension).substr(1)
                                              : std::string_view(extension);
        return database.GetSiteBlock(sitedb::SiteBlockName(siteName, selector), key);
    };
}

SiteValueTables::SiteValueTables(SiteBlockReader blocks, Expander expand)
    : blocks_(std::move(blocks)), expand_(std::move(expand)) {}

std::string SiteValueTables::Value(ValueTableMember member, PlaceholderContext& context) {
    ValueTableContext tables;
    tables.Product = &context.Values;
    tables.Block = blocks_;
    if (expand_) {
        tables.Expand = [this, &context](const std::string& text) {
            return expand_(text, context);
        };
    }
    tables.IsBeta = context.Vars.IsBeta;
    tables.ReleaseM = context.Vars.ReleaseM;
    tables.AffiliateID = &context.Vars.AffiliateID;
    return SiteTablePlaceholderValue(tables, ValueTablePlaceholder(member)).value_or(std::string());
}

SiteDescriptions SelectDescriptionLanguage(const ValueTableContext& context) {
    const std::vector<product::Desc>& sets = Product(context).Descriptions;
    SiteDescriptions site;
    if (sets.empty())
        return site;
    const product::Desc* chosen = &sets.front();
    bool picked = false;
    for (const std::string& code : Block(context, ".lan")) {
        for (std::size_t i = 1; i < sets.size() && !picked; ++i) {
            if (AsciiUpper(Left(sets[i].Language, 3)) == code) {
                chosen = &sets[i];
                picked = true;
            }
        }
        if (picked)
            break;
    }
    site.SiteDesc45 = Left(chosen->Desc45, 45);
    site.SiteDesc80 = Left(chosen->Desc80, 80);
    site.SiteDesc250 = Left(chosen->Desc250, 250);
    site.SiteDesc450 = Left(chosen->Desc450, 450);
    site.SiteDesc2000 = Left(chosen->Desc2000, 2000);
    site.SiteKeywords = chosen->Keywords;
    return site;
}

void ExpandOSMultiSelect(const ValueTableContext& context, FieldList& names, FieldList& values) {
    std::size_t field = values.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (EqualsNoCase(values[i], kOSMultiSelect)) {
            field = i;
            break;
        }
    }
    if (field == values.size())
        return;
    const auto rows = Table(context, ".os");
    const Words words = MultiSelectOSWords(Product(context).Program_OS_Support, rows);
    FieldList noted;
    for (const ValueRow& row : rows) {
        for (const std::string& word : words) {
            if (TextContainsNoCase(row.Label, word))
                noted.push_back(row.Value);
        }
    }
    const std::string name = field < names.size() ? names[field] : std::string();
    FieldList newNames, newValues;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i == field) {
            for (const std::string& value : noted) {
                newNames.push_back(name);
                newValues.push_back(value);
            }
        } else {
            newNames.push_back(i < names.size() ? names[i] : std::string());
            newValues.push_back(values[i]);
        }
    }
    for (std::size_t i = values.size(); i < names.size(); ++i)
        newNames.push_back(names[i]);
    names = std::move(newNames);
    values = std::move(newValues);
}

std::string MapScreenSaverCategory(const ValueTableContext& context) {
    const platform::Lines lines = Block(context, ".scr");
    const std::string& name = Product(context).Program_Name;
    char letter = name.empty() ? 'A' : AsciiUpper(name[0]);
    if (letter < 'A' || letter > 'Z')
        letter = 'A';
    // Rows of three lines; an incomplete last row is ignored.
    if (lines.size() < 3)
        throw ValueTableError("the site's screen-saver table has no row");
    for (std::size_t i = 0; i + 2 < lines.size(); i += 3) {
        if (lines[i] == context.UntranslatedCategory &&
            TextContainsNoCase(lines[i + 1], std::string(1, letter))) {
            return lines[i + 2];
        }
    }
    return lines[2];
}

}  // namespace engine
