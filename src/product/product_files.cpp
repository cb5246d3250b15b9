#include "product/product_files.h"

#include <array>
#include <utility>

#include "platform/files/path_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_helpers.h"
#include "product/description_languages.h"
#include "product/product_lists.h"

namespace product {

namespace {

using platform::Lines;
using TextMember = std::string ProductRecord::*;
using FlagMember = bool ProductRecord::*;
using LinesMember = Lines ProductRecord::*;

struct TextTag {
    const char* tag;
    TextMember member;
};

std::string Clean(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c != '\r' && c != '\n')
            out.push_back(c);
    }
    return out;
}

std::string Open(const std::string& tag) {
    return "<" + tag + ">";
}
std::string Close(const std::string& tag) {
    return "</" + tag + ">";
}

// Removes up to three trailing commas.
std::string DropTrailingCommas(std::string text) {
    for (int i = 0; i < 3 && !text.empty() && text.back() == ','; ++i)
        text.pop_back();
    return text;
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        if (c == ',') {
            pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    pieces.push_back(std::move(piece));
    return pieces;
}

// Fields of the two company files, in file order (the flags are written in their place).
constexpr std::array<TextTag, 25> kCompanyTags{{
    {"Company_Name", &ProductRecord::Company_Name},
    {"Address_1", &ProductRecord::Address_1},
    {"Address_2", &ProductRecord::Address_2},
    {"City_Town", &ProductRecord::City_Town},
    {"State_Province", &ProductRecord::State_Province},
    {"Zip_Postal_Code", &ProductRecord::Zip_Postal_Code},
    {"Country", &ProductRecord::Country},
    {"Company_WebSite_URL", &ProductRecord::Company_WebSite_URL},
    {"Contact_First_Name", &ProductRecord::Contact_First_Name},
    {"Contact_Last_Name", &ProductRecord::Contact_Last_Name},
    {"Contact_Email", &ProductRecord::Contact_Email},
    {"Author_First_Name", &ProductRecord::Author_First_Name},
    {"Author_Last_Name", &ProductRecord::Author_Last_Name},
    {"Author_Email", &ProductRecord::Author_Email},
    {"General_Email", &ProductRecord::General_Email},
    {"Support_Email", &ProductRecord::Support_Email},
    {"Sales_Email", &ProductRecord::Sales_Email},
    {"General_Phone", &ProductRecord::General_Phone},
    {"Support_Phone", &ProductRecord::Support_Phone},
    {"Sales_Phone", &ProductRecord::Sales_Phone},
    {"Fax_Phone", &ProductRecord::Fax_Phone},
    {"ASP_Member", nullptr},
    {"ASP_Member_Number", &ProductRecord::ASP_Member_Number},
    {"TPA_Member", nullptr},
    {"TPA_Member_ID", &ProductRecord::TPA_Member_ID},
}};

constexpr std::array<TextTag, 11> kAffiliateTags{{
    {"RegNowAff", &ProductRecord::RegNowAff},
    {"RegNowCommission", &ProductRecord::RegNowCommission},
    {"ShareItAff", &ProductRecord::ShareItAff},
    {"ShareItCompanyAff", &ProductRecord::ShareItCompanyAff},
    {"ShareItCommission", &ProductRecord::ShareItCommission},
    {"RegSoftAff", &ProductRecord::RegSoftAff},
    {"RegSoftCommission", &ProductRecord::RegSoftCommission},
    {"ESellerateAff", &ProductRecord::ESellerateAff},
    {"ESellerateCompanyAff", &ProductRecord::ESellerateCompanyAff},
    {"ESellerateCommission", &ProductRecord::ESellerateCommission},
    {"Links_Page", &ProductRecord::Links_Page},
}};

constexpr std::array<TextTag, 6> kRegKeyCodeTags{{
    {"Single_Registration_Code", &ProductRecord::Single_Registration_Code},
    {"Registration_Name", &ProductRecord::Registration_Name},
    {"Registration_Code", &ProductRecord::Registration_Code},
    {"Complex_Code", &ProductRecord::Complex_Code},
    {"WinPicks_Code", &ProductRecord::WinPicks_Code},
    {"FDepot_Code", &ProductRecord::FDepot_Code},
}};

constexpr std::array<TextTag, 14> kUrlTags{{
    {"Application_Info_URL", &ProductRecord::Application_Info_URL},
    {"Application_Order_URL", &ProductRecord::Application_Order_URL},
    {"Application_Screenshot_URL", &ProductRecord::Application_Screenshot_URL},
    {"Application_Small_Screenshot_URL", &ProductRecord::Application_Small_Screenshot_URL},
    {"Application_Icon_URL", &ProductRecord::Application_Icon_URL},
    {"Application_XML_File_URL", &ProductRecord::Application_XML_File_URL},
    {"Primary_Download_URL", &ProductRecord::Primary_Download_URL},
    {"Secondary_Download_URL", &ProductRecord::Secondary_Download_URL},
    {"Additional_Download_URL_1", &ProductRecord::Additional_Download_URL_1},
    {"Additional_Download_URL_2", &ProductRecord::Additional_Download_URL_2},
    {"Upload_File_Location", &ProductRecord::Upload_File_Location},
    {"Upload_PAD_Location", &ProductRecord::Upload_PAD_Location},
    {"Upload_Icon_Location", &ProductRecord::Upload_Icon_Location},
    {"Upload_Screenshot_Location", &ProductRecord::Upload_Screenshot_Location},
}};

// "product.dat" fields and the list each drop-down selects from (nullptr for text fields).
enum class Kind { Text, Flag, List, Year };
struct ProductTag {
    const char* tag;
    Kind kind;
    TextMember text;
    FlagMember flag;
    const Entries* (*entries)();
};

const Entries* TypesList() {
    return &ProgramTypes();
}
const Entries* StatusList() {
    return &ReleaseStatuses();
}
const Entries* InstallList() {
    return &InstallSupports();
}
const Entries* DayList() {
    return &DayEntries();
}
const Entries* MonthList() {
    return &MonthEntries();
}
const Entries* CurrencyList() {
    return &CurrencyCodes();
}
const Entries* BasedOnList() {
    return &ExpireBasedOnEntries();
}

// Rows 6 to 31 of "product.dat".
const std::vector<ProductTag>& ProductTags() {
    using R = ProductRecord;
    static const std::vector<ProductTag> tags{
        {"Program_Type", Kind::List, &R::Program_Type, nullptr, TypesList},
        {"Program_Release_Status", Kind::List, &R::Program_Release_Status, nullptr, StatusList},
        {"Program_Install_Support", Kind::List, &R::Program_Install_Support, nullptr, InstallList},
        {"Program_Release_Day", Kind::List, &R::Program_Release_Day, nullptr, DayList},
        {"Program_Release_Month", Kind::List, &R::Program_Release_Month, nullptr, MonthList},
        {"Program_Release_Year", Kind::Year, &R::Program_Release_Year, nullptr, nullptr},
        {"Program_Cost_Dollars", Kind::Text, &R::Program_Cost_Dollars, nullptr, nullptr},
        {"Program_Cost_Other", Kind::Text, &R::Program_Cost_Other, nullptr, nullptr},
        {"Program_Cost_Other_Code", Kind::List, &R::Program_Cost_Other_Code, nullptr, CurrencyList},
        {"Has_Expire_Info", Kind::Flag, nullptr, &R::Has_Expire_Info, nullptr},
        {"Expire_Count", Kind::Text, &R::Expire_Count, nullptr, nullptr},
        {"Expire_Based_On", Kind::List, &R::Expire_Based_On, nullptr, BasedOnList},
        {"Expire_Day", Kind::List, &R::Expire_Day, nullptr, DayList},
        {"Expire_Month", Kind::List, &R::Expire_Month, nullptr, MonthList},
        {"Expire_Year", Kind::Year, &R::Expire_Year, nullptr, nullptr},
        {"Expire_Other_Info", Kind::Text, &R::Expire_Other_Info, nullptr, nullptr},
        {"Includes_JAVA_VM", Kind::Flag, nullptr, &R::Includes_JAVA_VM, nullptr},
        {"Includes_VB_Runtime", Kind::Flag, nullptr, &R::Includes_VB_Runtime, nullptr},
        {"Includes_DirectX", Kind::Flag, nullptr, &R::Includes_DirectX, nullptr},
        {"Filename_Generic", Kind::Text, &R::Filename_Generic, nullptr, nullptr},
        {"Filename_Long", Kind::Text, &R::Filename_Long, nullptr, nullptr},
        {"Filename_Versioned", Kind::Text, &R::Filename_Versioned, nullptr, nullptr},
        {"Filename_Previous", Kind::Text, &R::Filename_Previous, nullptr, nullptr},
        {"File_Size_Bytes", Kind::Text, &R::File_Size_Bytes, nullptr, nullptr},
        {"File_Size_K", Kind::Text, &R::File_Size_K, nullptr, nullptr},
        {"File_Size_MB", Kind::Text, &R::File_Size_MB, nullptr, nullptr},
    };
    return tags;
}

struct BlockTag {
    const char* tag;
    LinesMember member;
};
constexpr std::array<BlockTag, 4> kProductBlocks{{
    {"Program_Change_Info", &ProductRecord::Program_Change_Info},
    {"Program_Awards", &ProductRecord::Program_Awards},
    {"Distribution_Permissions", &ProductRecord::Distribution_Permissions},
    {"EULA", &ProductRecord::EULA},
}};

void AppendTextTags(Lines& lines, const ProductRecord& record, const TextTag* begin,
                    const TextTag* end) {
    for (const TextTag* t = begin; t != end; ++t)
        lines.push_back(ValueLine(t->tag, record.*t->member));
}

void AddTextHandlers(std::vector<TagHandler>& handlers, ProductRecord& record, const TextTag* begin,
                     const TextTag* end) {
    for (const TextTag* t = begin; t != end; ++t) {
        if (t->member == nullptr)
            continue;
        const TextMember member = t->member;
        handlers.push_back(
            {t->tag, [&record, member](const std::string& v) { record.*member = v; }});
    }
}

void AppendDescription(Lines& lines, const DescriptionTab& tab) {
    lines.push_back(ValueLine("Keywords", tab.Keywords));
    lines.push_back(ValueLine("Char_Desc_45", tab.Desc45));
    lines.push_back(ValueLine("Char_Desc_80", tab.Desc80));
    AppendBlock(lines, "Char_Desc_250", tab.Desc250);
    AppendBlock(lines, "Char_Desc_450", tab.Desc450);
    AppendBlock(lines, "Char_Desc_2000", tab.Desc2000);
}

void ReadDescription(const Lines& lines, DescriptionTab& tab, bool cut) {
    ScanTags(
        lines,
        {{"Keywords", [&](const std::string& v) { tab.Keywords = v; }},
         {"Char_Desc_45",
          [&](const std::string& v) { tab.Desc45 = cut ? platform::text::Utf8Left(v, 45) : v; }},
         {"Char_Desc_80",
          [&](const std::string& v) { tab.Desc80 = cut ? platform::text::Utf8Left(v, 80) : v; }}},
        {{"Char_Desc_250", [&](Lines v) { tab.Desc250 = std::move(v); }},
         {"Char_Desc_450", [&](Lines v) { tab.Desc450 = std::move(v); }},
         {"Char_Desc_2000", [&](Lines v) { tab.Desc2000 = std::move(v); }}});
}

}  // namespace

std::string ValueLine(const std::string& tag, const std::string& value) {
    return platform::TagLine(tag, Clean(value));
}

void AppendBlock(Lines& lines, const std::string& tag, const Lines& text) {
    lines.push_back(Open(tag));
    for (const std::string& line : text)
        lines.push_back(Clean(line));
    lines.push_back(Close(tag));
}

Lines ReadTagFile(const std::filesystem::path& path) {
    return platform::SplitLines(platform::text::ToUtf8(platform::LoadFileToString(path)));
}

void ScanTags(const Lines& lines, const std::vector<TagHandler>& tags,
              const std::vector<BlockHandler>& blocks) {
    // The tag texts are made once; a line without "<" can hold none of them.
    std::vector<std::string> tagOpens, blockOpens, blockCloses;
    for (const TagHandler& tag : tags)
        tagOpens.push_back(Open(tag.Tag));
    for (const BlockHandler& block : blocks) {
        blockOpens.push_back(Open(block.Tag));
        blockCloses.push_back(Close(block.Tag));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find('<') == std::string::npos)
            continue;
        bool wasBlock = false;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (!platform::ContainsNoCase(line, blockOpens[b]))
                continue;
            Lines text;
            std::size_t j = i + 1;
            while (j < lines.size() && !platform::ContainsNoCase(lines[j], blockCloses[b])) {
                text.push_back(lines[j]);
                ++j;
            }
            blocks[b].Set(std::move(text));
            i = j;  // the closing line (or the end)
            wasBlock = true;
            break;
        }
        if (wasBlock)
            continue;
        for (std::size_t t = 0; t < tags.size(); ++t) {
            if (platform::ContainsNoCase(line, tagOpens[t]))
                tags[t].Set(platform::TagInnerText(line));
        }
    }
}

std::string OsSupportText(const ProductRecord& record) {
    std::string text;
    for (const std::string& caption : OperatingSystems()) {
        if (IsTicked(record.Program_OS_Support, caption))
            text += OsPadName(caption) + ",";
    }
    return DropTrailingCommas(text);
}

std::string LanguageText(const ProductRecord& record) {
    std::string text;
    for (const std::string& caption : record.LanguageList) {
        if (IsTicked(record.Program_Language, caption))
            text += caption + ",";
    }
    return DropTrailingCommas(text);
}

Lines ProductFileLines(const ProductRecord& record, const ProductFileState& state) {
    Lines lines = ShortProductFileLines(record, state.EditDate);
    lines.push_back(ValueLine("Version_Submitted", state.VersionSubmitted));
    if (!state.PadImported)
        lines.push_back("<PAD_Imported>NO</PAD_Imported>");
    for (const ProductTag& t : ProductTags()) {
        if (t.kind == Kind::Flag) {
            lines.push_back(ValueLine(t.tag, YesNo(record.*t.flag)));
        } else {
            lines.push_back(ValueLine(t.tag, record.*t.text));
        }
    }
    lines.push_back(ValueLine("Program_OS_Support", OsSupportText(record)));
    lines.push_back(ValueLine("Program_Language", LanguageText(record)));
    lines.push_back(ValueLine("Program_System_Requirements", record.Program_System_Requirements));
    lines.push_back(ValueLine("Program_Limitations", record.Program_Limitations));
    for (const BlockTag& b : kProductBlocks)
        AppendBlock(lines, b.tag, record.*b.member);
    return lines;
}

Lines ShortProductFileLines(const ProductRecord& record, const std::string& editDate) {
    return {ValueLine("Program_Name", record.Program_Name),
            ValueLine("Program_Version", record.Program_Version), ValueLine("Edit_Date", editDate)};
}

Lines FastCatLines(const std::string& fastCategory) {
    return {ValueLine("Fast_Category", fastCategory)};
}

Lines DescriptionLines(const ProductRecord& record) {
    Lines lines{"UTF-8", "<English>"};
    AppendDescription(lines, record.English);
    lines.push_back("</English>");
    for (const DescriptionTab& tab : record.DescriptionTabs) {
        lines.push_back(Open(tab.Language));
        AppendDescription(lines, tab);
        lines.push_back(Close(tab.Language));
    }
    return lines;
}

Lines ProductCompanyLines(const ProductRecord& record) {
    Lines lines;
    for (const TextTag& t : kCompanyTags) {
        if (t.member != nullptr) {
            lines.push_back(ValueLine(t.tag, record.*t.member));
        } else {
            const bool on =
                std::string(t.tag) == "ASP_Member" ? record.ASP_Member : record.TPA_Member;
            lines.push_back(ValueLine(t.tag, YesNo(on)));
        }
    }
    return lines;
}

Lines CompanyFolderLines(const ProductRecord& record) {
    Lines lines = ProductCompanyLines(record);
    // This copy keeps only a state picked from the list.
    lines[4] = ValueLine("State_Province", record.State_Province_Selected);
    lines.push_back(ValueLine("ESellerateCompanyAff", record.ESellerateCompanyAff));
    lines.push_back(ValueLine("ShareItCompanyAff", record.ShareItCompanyAff));
    return lines;
}

Lines AffiliateLines(const ProductRecord& record) {
    Lines lines;
    AppendTextTags(lines, record, kAffiliateTags.begin(), kAffiliateTags.end());
    return lines;
}

Lines RegKeyLines(const ProductRecord& record) {
    Lines lines{ValueLine("Code_Type", record.Code_Type)};
    AppendTextTags(lines, record, kRegKeyCodeTags.begin(), kRegKeyCodeTags.end());
    return lines;
}

Lines CategoryLines(const ProductRecord& record, const std::string& fastCategory,
                    bool withFastCategory) {
    Lines lines;
    if (withFastCategory)
        lines.push_back(ValueLine("Fast_Category", fastCategory));
    lines.push_back(ValueLine("PAD_Specific_Category", record.PAD_Specific_Category));
    lines.push_back(ValueLine("PAD_Categories", record.PAD_Categories));
    lines.push_back(ValueLine("Program_Category_Class", record.Program_Category_Class));
    return lines;
}

Lines UrlsLines(const ProductRecord& record) {
    Lines lines;
    AppendTextTags(lines, record, kUrlTags.begin(), kUrlTags.end());
    return lines;
}

namespace {

// Each comma-separated item names one entry, by its PAD name or its caption.
void ReadOsSupport(ProductRecord& record, const std::string& v) {
    std::vector<std::string> items;
    for (const std::string& piece : SplitAtCommas(v)) {
        items.push_back(platform::TrimLeadingSpaces(platform::TrimTrailingSpaces(piece)));
    }
    for (const std::string& caption : OperatingSystems()) {
        for (const std::string& item : items) {
            if (platform::SameNameIgnoringCase(item, OsPadName(caption)) ||
                platform::SameNameIgnoringCase(item, caption)) {
                SetTicked(record.Program_OS_Support, caption, true);
            }
        }
    }
}

// Each comma-separated language is ticked; one the list does not hold joins it.
void ReadLanguages(ProductRecord& record, const std::string& v) {
    for (std::string piece : SplitAtCommas(v)) {
        if (!piece.empty() && piece.front() == ' ')
            piece.erase(0, 1);
        if (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        if (piece.empty())
            continue;
        std::string caption;
        for (const std::string& entry : record.LanguageList) {
            if (platform::SameNameIgnoringCase(entry, piece)) {
                caption = entry;
                break;
            }
        }
        if (caption.empty()) {
            caption = piece;
            record.LanguageList.push_back(caption);
        }
        SetTicked(record.Program_Language, caption, true);
    }
}

void ReadProductTag(ProductRecord& record, const ProductTag& tag, const Entries& years,
                    const std::string& v) {
    switch (tag.kind) {
        case Kind::Text:
            record.*tag.text = v;
            break;
        case Kind::Flag:
            record.*tag.flag = v == "Y";
            break;
        case Kind::List:
            if (EntryIndex(*tag.entries(), v) >= 0)
                record.*tag.text = v;
            break;
        case Kind::Year:
            if (EntryIndex(years, v) >= 0)
                record.*tag.text = v;
            break;
    }
}

}  // namespace

void ReadProductFile(const Lines& lines, int currentYear, ProductRecord& record,
                     ProductFileState& state) {
    state.PadImported = true;
    const Entries years = YearEntries(currentYear);
    std::vector<TagHandler> tags{
        {"Program_Name", [&](const std::string& v) { record.Program_Name = v; }},
        {"Program_Version", [&](const std::string& v) { record.Program_Version = v; }},
        {"Edit_Date", [&](const std::string& v) { state.EditDate = v; }},
        {"Version_Submitted", [&](const std::string& v) { state.VersionSubmitted = v; }},
        {"PAD_Imported",
         [&](const std::string& v) {
             if (v == "NO")
                 state.PadImported = false;
         }},
        {"Program_OS_Support", [&](const std::string& v) { ReadOsSupport(record, v); }},
        {"Program_Language", [&](const std::string& v) { ReadLanguages(record, v); }},
        {"Program_System_Requirements",
         [&](const std::string& v) { record.Program_System_Requirements = v; }},
        {"Program_Limitations", [&](const std::string& v) { record.Program_Limitations = v; }},
    };
    for (const ProductTag& t : ProductTags()) {
        const ProductTag* tag = &t;
        tags.push_back({t.tag, [&record, tag, &years](const std::string& v) {
                            ReadProductTag(record, *tag, years, v);
                        }});
    }
    std::vector<BlockHandler> blocks;
    for (const BlockTag& b : kProductBlocks) {
        const LinesMember member = b.member;
        blocks.push_back({b.tag, [&record, member](Lines v) { record.*member = std::move(v); }});
    }
    ScanTags(lines, tags, blocks);
}

void ReadDescriptionFile(Lines lines, ProductRecord& record) {
    std::size_t i = 0;
    if (!lines.empty() && lines.front() == "UTF-8")
        i = 1;
    while (i < lines.size()) {
        const std::string& line = lines[i++];
        if (line.size() < 3)
            continue;  // no section name
        const std::string name = line.substr(1, line.size() - 2);
        const std::string close = Close(name);
        Lines section;
        while (i < lines.size() && !platform::ContainsNoCase(lines[i], close)) {
            section.push_back(lines[i++]);
        }
        ++i;  // past the closing line
        if (name == "English") {
            ReadDescription(section, record.English, true);
        } else {
            CreateTab(record, name);
            ReadDescription(section, record.DescriptionTabs.back(), false);
        }
    }
}

void ReadProductCompanyFile(const Lines& lines, ProductRecord& record) {
    std::vector<TagHandler> tags;
    AddTextHandlers(tags, record, kCompanyTags.begin(), kCompanyTags.end());
    tags.push_back({"ASP_Member", [&](const std::string& v) { record.ASP_Member = v == "Y"; }});
    tags.push_back({"TPA_Member", [&](const std::string& v) { record.TPA_Member = v == "Y"; }});
    tags.push_back(
        {"eSellerateCompanyAff", [&](const std::string& v) { record.ESellerateCompanyAff = v; }});
    tags.push_back(
        {"ShareItCompanyAff", [&](const std::string& v) { record.ShareItCompanyAff = v; }});
    ScanTags(lines, tags);
    record.State_Province_Selected.clear();  // a loaded state picks no list entry
}

void ReadAffiliateFile(const Lines& lines, ProductRecord& record) {
    std::vector<TagHandler> tags;
    AddTextHandlers(tags, record, kAffiliateTags.begin(), kAffiliateTags.end());
    ScanTags(lines, tags);
}

void ReadRegKeyFile(const Lines& lines, ProductRecord& record) {
    std::vector<TagHandler> tags{{"Code_Type", [&](const std::string& v) {
                                      if (EntryIndex(CodeTypes(), v) >= 0)
                                          record.Code_Type = v;
                                  }}};
    AddTextHandlers(tags, record, kRegKeyCodeTags.begin(), kRegKeyCodeTags.end());
    ScanTags(lines, tags);
    record.Code_Type = EffectiveCodeType(record);
}

void ReadUrlsFile(const Lines& lines, ProductRecord& record) {
    std::vector<TagHandler> tags;
    AddTextHandlers(tags, record, kUrlTags.begin(), kUrlTags.end());
    ScanTags(lines, tags);
}

void ReadFastCatFile(const Lines& lines, std::string& selectedFastCategory) {
    ScanTags(lines, {{"Fast_Category", [&](const std::string& v) { selectedFastCategory = v; }}});
}

void ReadCategoryFile(const Lines& lines, ProductRecord& record,
                      std::string& selectedFastCategory) {
    const auto selectNoCase = [](const Entries& entries, const std::string& v, std::string& field) {
        for (const std::string& entry : entries) {
            if (platform::SameNameIgnoringCase(entry, v)) {
                field = entry;
                return;
            }
        }
    };
    ScanTags(lines, {{"Fast_Category",
                      [&](const std::string& v) {
                          if (!v.empty() && v != "none")
                              selectedFastCategory = v;
                      }},
                     {"PAD_Specific_Category",
                      [&](const std::string& v) {
                          selectNoCase(SpecificCategories(), v, record.PAD_Specific_Category);
                      }},
                     {"Program_Category_Class",
                      [&](const std::string& v) {
                          selectNoCase(CategoryClasses(), v, record.Program_Category_Class);
                      }},
                     {"PAD_Categories", [&](const std::string& v) { record.PAD_Categories = v; }}});
}

std::string EffectiveCodeType(const ProductRecord& record) {
    if (!record.Complex_Code.empty())
        return "Complex";
    if (!record.Registration_Name.empty() || !record.Registration_Code.empty())
        return "Personal";
    if (!record.Single_Registration_Code.empty())
        return "Single";
    return record.Code_Type;
}

}  // namespace product

#include "platform/states.h"

namespace product {

bool NormaliseCountryAndState(ProductRecord& record, const std::filesystem::path& statesFile) {
    const std::string country = record.Country;
    const std::string state = record.State_Province;
    if (platform::ContainsNoCase(record.Country, "england") ||
        platform::SameNameIgnoringCase(record.Country, "gb")) {
        record.Country = "United Kingdom";
    }
    if ((platform::ContainsNoCase(record.Country, "united") &&
         platform::ContainsNoCase(record.Country, "state")) ||
        platform::SameNameIgnoringCase(record.Country, "usa") ||
        platform::SameNameIgnoringCase(record.Country, "us")) {
        record.Country = "USA";
        record.State_Province = platform::LookupState(record.State_Province, statesFile);
    }
    if (record.State_Province != state)
        record.State_Province_Selected.clear();
    return record.Country != country || record.State_Province != state;
}

}  // namespace product
