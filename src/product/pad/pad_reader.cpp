#include "product/pad/pad_reader.h"

#include <functional>
#include <utility>

#include "platform/files/path_case.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_helpers.h"
#include "product/description_languages.h"
#include "product/pad/pad_text.h"
#include "product/product_lists.h"

namespace product::pad {

namespace {

using platform::ContainsNoCase;
using platform::Lines;

constexpr std::size_t npos = std::string::npos;

std::string Open(const std::string& tag) {
    return "<" + tag + ">";
}

std::string Close(const std::string& tag) {
    return "</" + tag + ">";
}

// An element's value on its line, entities decoded.
std::string Value(const std::string& line) {
    return DecodePadValue(platform::TagInnerText(line));
}

// An empty value adds no line.
void AddLines(Lines& field, const std::string& text) {
    for (std::string& line : platform::SplitLines(text))
        field.push_back(std::move(line));
}

Lines AsLines(const std::string& text) {
    Lines lines;
    AddLines(lines, text);
    return lines;
}

bool WholeNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && platform::ConsistsOfChars(text, "0123456789");
}

// A one-character day or month gets its leading "0".
std::string TwoCharacters(std::string value) {
    if (value.size() == 1)
        value.insert(value.begin(), '0');
    return value;
}

std::string MonthName(const std::string& value) {
    std::string text = TwoCharacters(value);
    if (text.size() == 2 && platform::ConsistsOfChars(text, "0123456789")) {
        const int number = (text[0] - '0') * 10 + (text[1] - '0');
        if (number >= 1 && number <= 12)
            return MonthEntries()[static_cast<std::size_t>(number)];
    }
    return text;
}

// A list keeps its selection when no entry equals the value.
void Choose(std::string& field, const std::string& value, const Entries& entries) {
    if (EntryIndex(entries, value) >= 0)
        field = value;
}

void ChooseIgnoringCase(std::string& field, const std::string& value, const Entries& entries) {
    if (value.empty())
        return;
    for (const std::string& entry : entries) {
        if (platform::EqualsNoCase(entry, value)) {
            field = entry;
            return;
        }
    }
}

// The PAD word of each built-in operating system, tested by a caption text.
constexpr struct {
    const char* caption;
    const char* value;
} kOsWords[] = {{"3.1x", "Win 3.1x"},    {"95", "Win95"},         {"98", "Win98"},
                {"s ME", "WinME"},       {"NT 3", "WinNT 3.x"},   {"NT 4", "WinNT 4.x"},
                {"2000", "Windows2000"}, {"2003", "Windows2003"}, {"s XP", "WinXP"},
                {"s CE", "Windows CE"}};

// Reseller IDs that an order address carries.
constexpr struct {
    const char* keyWord;
    const char* marker;
    const char* allowed;
    std::string ProductRecord::*field;
} kResellerRules[] = {
    {"regnow", "item=", "1234567890-", &ProductRecord::RegNowAff},
    {"element5.com", "PRODUCT[", "1234567890", &ProductRecord::ShareItAff},
    {"shareit", "productid=", "1234567890", &ProductRecord::ShareItAff},
    {"shareit", "PRODUCT[", "1234567890", &ProductRecord::ShareItAff},
    {"regsoft", "productid=", "1234567890", &ProductRecord::RegSoftAff},
    {"esellerate", "s=", "1234567890STR", &ProductRecord::ESellerateCompanyAff},
};

// The section each name is read from.
const char* NameSection(const std::string& tag) {
    return platform::EqualsNoCase(tag, "Company_Name") ? "Company_Info" : "Program_Info";
}

// Per line, whether it stands inside the section (its opening and closing lines included);
// the descriptions are passed over, as the main pass reads them apart. Empty when the file
// has no such section.
std::vector<bool> SectionLines(const Lines& lines, const std::string& section) {
    std::vector<bool> inside(lines.size(), false);
    bool found = false;
    bool in = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (ContainsNoCase(lines[i], "<Program_Descriptions>")) {
            while (i + 1 < lines.size() && !ContainsNoCase(lines[i], "</Program_Descriptions>"))
                ++i;
            continue;
        }
        if (ContainsNoCase(lines[i], Open(section))) {
            in = true;
            found = true;
        }
        inside[i] = in;
        if (ContainsNoCase(lines[i], Close(section)))
            in = false;
    }
    return found ? inside : std::vector<bool>{};
}

// Which lines may name the product ("Program_Name") or the company ("Company_Name"): those
// holding the tag inside its own section ("Program_Info", "Company_Info") when the file has
// that section, else every line holding it. A description language of that name, or the same
// tag elsewhere, names nothing then.
std::vector<bool> NameLineFlags(const Lines& lines, const std::string& tag) {
    const std::vector<bool> section = SectionLines(lines, NameSection(tag));
    std::vector<bool> flags(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i)
        flags[i] = ContainsNoCase(lines[i], Open(tag)) && (section.empty() || section[i]);
    return flags;
}

class Reader {
  public:
    Reader(const Lines& lines, ProductRecord& record, int currentYear)
        : lines_(lines),
          r_(record),
          years_(YearEntries(currentYear)),
          programNameLines_(NameLineFlags(lines, "Program_Name")),
          companyNameLines_(NameLineFlags(lines, "Company_Name")) {}

    PadReadReport Run() {
        const std::vector<Row> rows = Rows();
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (ContainsNoCase(lines_[i], "<Program_Descriptions>")) {
                ReadDescriptions(i);
                continue;
            }
            for (const Row& row : rows) {
                if (ContainsNoCase(lines_[i], row.open)) {
                    row.read(i);
                    break;
                }
            }
        }
        return std::move(report_);
    }

  private:
    struct Row {
        std::string open;
        std::function<void(std::size_t&)> read;
    };

    const std::string& Line(std::size_t i) const { return lines_[i]; }

    std::string Single(const std::string& value, const std::string& field) {
        if (!HoldsAngleBrackets(value))
            return value;
        report_.AngleBracketsRemoved.push_back(field);
        return WithoutAngleBrackets(value);
    }

    std::string Name(const std::string& value) {
        if (HoldsAngleBrackets(value))
            report_.NameHoldsAngleBrackets = true;
        return value;
    }

    // A block element's value: its line's, or the lines from the opening one up to the one
    // holding the closing tag (the last line of the file at most), joined by CR LF. i ends
    // on the last line read.
    std::string Block(std::size_t& i, const std::string& tag, bool reduceLastLine = false) {
        const std::string close = Close(tag);
        if (ContainsNoCase(Line(i), close))
            return Value(Line(i));
        std::string joined = Line(i);
        while (i + 1 < lines_.size()) {
            ++i;
            const bool last = ContainsNoCase(Line(i), close);
            joined += "\r\n";
            joined += last && reduceLastLine ? RemoveDoubleSpaces(Line(i)) : Line(i);
            if (last)
                break;
        }
        return DecodePadValue(platform::TagInnerText(joined));
    }

    Row Text(const char* tag, std::string ProductRecord::*field) {
        return {Open(tag),
                [this, tag, field](std::size_t& i) { r_.*field = Single(Value(Line(i)), tag); }};
    }
    Row Trimmed(const char* tag, std::string ProductRecord::*field, bool isName) {
        return {Open(tag), [this, tag, field, isName](std::size_t& i) {
                    // A name is read from its own section when the file has one.
                    if (isName && !(field == &ProductRecord::Program_Name ? programNameLines_
                                                                          : companyNameLines_)[i])
                        return;
                    const std::string value = TrimBlanks(Value(Line(i)));
                    r_.*field = isName ? Name(value) : Single(value, tag);
                }};
    }
    Row NonEmpty(const char* tag, std::string ProductRecord::*field) {
        return {Open(tag), [this, tag, field](std::size_t& i) {
                    const std::string value = Value(Line(i));
                    if (!value.empty())
                        r_.*field = Single(value, tag);
                }};
    }
    Row Price(const char* tag, std::string ProductRecord::*field) {
        return {Open(tag), [this, tag, field](std::size_t& i) {
                    std::string value = Single(Value(Line(i)), tag);
                    for (char& c : value) {
                        if (c == ',')
                            c = '.';
                    }
                    r_.*field = value;
                }};
    }
    Row Size(const char* tag, std::string ProductRecord::*field) {
        return {Open(tag), [this, tag, field](std::size_t& i) {
                    std::string value;
                    for (const char c : Single(Value(Line(i)), tag)) {
                        if (c != '.' && c != ',')
                            value.push_back(c);
                    }
                    r_.*field = value;
                }};
    }
    Row List(const char* tag, std::string ProductRecord::*field, const Entries& entries) {
        return {Open(tag), [this, field, &entries](std::size_t& i) {
                    Choose(r_.*field, Value(Line(i)), entries);
                }};
    }
    Row ListIgnoringCase(const char* tag, std::string ProductRecord::*field,
                         const Entries& entries) {
        return {Open(tag), [this, field, &entries](std::size_t& i) {
                    ChooseIgnoringCase(r_.*field, Value(Line(i)), entries);
                }};
    }
    Row Month(const char* tag, std::string ProductRecord::*field) {
        return {Open(tag), [this, field](std::size_t& i) {
                    Choose(r_.*field, MonthName(Value(Line(i))), MonthEntries());
                }};
    }
    Row Day(const char* tag, std::string ProductRecord::*field) {
        return {Open(tag), [this, field](std::size_t& i) {
                    Choose(r_.*field, TwoCharacters(Value(Line(i))), DayEntries());
                }};
    }
    Row Year(const char* tag, std::string ProductRecord::*field) {
        return {Open(tag),
                [this, field](std::size_t& i) { Choose(r_.*field, Value(Line(i)), years_); }};
    }
    Row Flag(const char* tag, bool ProductRecord::*field) {
        return {Open(tag), [this, field](std::size_t& i) { r_.*field = Value(Line(i)) == "Y"; }};
    }
    Row Commission(const char* tag, std::string ProductRecord::*field) {
        return {Open(tag), [this, field](std::size_t& i) {
                    const std::string value = Value(Line(i));
                    if (WholeNumber(value))
                        r_.*field = value;
                }};
    }
    Row BlockLines(const char* tag, Lines ProductRecord::*field) {
        return {Open(tag),
                [this, tag, field](std::size_t& i) { AddLines(r_.*field, Block(i, tag)); }};
    }

    void OperatingSystems(const std::string& value) {
        for (const std::string& caption : product::OperatingSystems()) {
            bool tick = ContainsNoCase(value, caption);
            for (const auto& word : kOsWords) {
                if (ContainsNoCase(caption, word.caption) && ContainsNoCase(value, word.value))
                    tick = true;
            }
            if (tick)
                SetTicked(r_.Program_OS_Support, caption, true);
        }
    }

    void Languages(const std::string& value) {
        std::size_t start = 0;
        while (start <= value.size()) {
            std::size_t comma = value.find(',', start);
            if (comma == npos)
                comma = value.size();
            std::string item = value.substr(start, comma - start);
            start = comma + 1;
            if (!item.empty() && item.front() == ' ')
                item.erase(0, 1);
            if (!item.empty() && item.back() == ' ')
                item.pop_back();
            if (item.empty())
                continue;
            Name(item);
            std::string found;
            for (const std::string& entry : r_.LanguageList) {
                if (platform::EqualsNoCase(entry, item))
                    found = entry;
            }
            if (found.empty()) {
                r_.LanguageList.push_back(item);
                found = item;
            }
            SetTicked(r_.Program_Language, found, true);
        }
    }

    void ResellerIds(const std::string& line) {
        for (const auto& rule : kResellerRules) {
            if (!ContainsNoCase(line, rule.keyWord))
                continue;
            const std::string from = platform::CopyFromMatch(line, rule.marker);
            if (from.empty())
                continue;
            std::string id;
            for (std::size_t k = std::string(rule.marker).size(); k < from.size(); ++k) {
                if (std::string_view(rule.allowed).find(from[k]) == std::string_view::npos)
                    break;
                id.push_back(from[k]);
            }
            if (!id.empty())
                r_.*rule.field = id;
        }
    }

    std::vector<Row> Rows() {
        using R = ProductRecord;
        std::vector<Row> rows{
            Trimmed("Program_Name", &R::Program_Name, true),
            Trimmed("Program_Version", &R::Program_Version, false),
            Month("Program_Release_Month", &R::Program_Release_Month),
            Day("Program_Release_Day", &R::Program_Release_Day),
            Year("Program_Release_Year", &R::Program_Release_Year),
            Text("Limitations", &R::Program_Limitations),
            Price("Program_Cost_Dollars", &R::Program_Cost_Dollars),
            Price("Program_Cost_Other", &R::Program_Cost_Other),
            List("Program_Cost_Other_Code", &R::Program_Cost_Other_Code, CurrencyCodes()),
            List("Program_Type", &R::Program_Type, ProgramTypes()),
            List("Expire_Based_On", &R::Expire_Based_On, ExpireBasedOnEntries()),
            List("Program_Release_Status", &R::Program_Release_Status, ReleaseStatuses()),
            List("Program_Install_Support", &R::Program_Install_Support, InstallSupports()),
            Flag("Has_Expire_Info", &R::Has_Expire_Info),
            Flag("Includes_JAVA_VM", &R::Includes_JAVA_VM),
            Flag("Includes_VB_Runtime", &R::Includes_VB_Runtime),
            Flag("Includes_DirectX", &R::Includes_DirectX),
            Flag("ASP_Member", &R::ASP_Member),
            Flag("TPA_Member", &R::TPA_Member),
            Text("Expire_Count", &R::Expire_Count),
            Text("Expire_Other_Info", &R::Expire_Other_Info),
            Month("Expire_Month", &R::Expire_Month),
            Day("Expire_Day", &R::Expire_Day),
            Year("Expire_Year", &R::Expire_Year),
            NonEmpty("Affiliates_Regsoft_Product_ID", &R::RegSoftAff),
            NonEmpty("Affiliates_Regnow_Product_ID", &R::RegNowAff),
            NonEmpty("Affiliates_ShareIt_Product_ID", &R::ShareItAff),
            NonEmpty("Affiliates_ShareIt_Vendor_ID", &R::ShareItCompanyAff),
            NonEmpty("Affiliates_eSellerate_Vendor_ID", &R::ESellerateCompanyAff),
            NonEmpty("Affiliates_eSellerate_Product_ID", &R::ESellerateAff),
            Commission("Affiliates_Regnow_Maximum_Commission_Rate", &R::RegNowCommission),
            Commission("Affiliates_Regsoft_Maximum_Commission_Rate", &R::RegSoftCommission),
            Commission("Affiliates_ShareIt_Maximum_Commission_Rate", &R::ShareItCommission),
            Commission("Affiliates_eSellerate_Maximum_Commission_Rate", &R::ESellerateCommission),
            {Open("Program_OS_Support"),
             [this](std::size_t& i) { OperatingSystems(Value(Line(i))); }},
            {Open("Program_Language"), [this](std::size_t& i) { Languages(Value(Line(i))); }},
            Text("Program_System_Requirements", &R::Program_System_Requirements),
            Text("Filename_Versioned", &R::Filename_Versioned),
            Text("Filename_Previous", &R::Filename_Previous),
            Text("Filename_Generic", &R::Filename_Generic),
            Text("Filename_Long", &R::Filename_Long),
            Text("File_Size_MB", &R::File_Size_MB),
            Size("File_Size_Bytes", &R::File_Size_Bytes),
            Size("File_Size_K", &R::File_Size_K),
            {Open("Program_Change_Info"),
             [this](std::size_t& i) { AddLines(r_.Program_Change_Info, Value(Line(i))); }},
            Trimmed("Company_Name", &R::Company_Name, true),
        };
        const std::pair<const char*, std::string R::*> plain[] = {
            {"Address_1", &R::Address_1},
            {"Address_2", &R::Address_2},
            {"City_Town", &R::City_Town},
            {"Zip_Postal_Code", &R::Zip_Postal_Code},
            {"Country", &R::Country},
            {"Company_WebSite_URL", &R::Company_WebSite_URL},
            {"Contact_First_Name", &R::Contact_First_Name},
            {"Contact_Last_Name", &R::Contact_Last_Name},
            {"Contact_Email", &R::Contact_Email},
            {"Author_First_Name", &R::Author_First_Name},
            {"Author_Last_Name", &R::Author_Last_Name},
            {"Author_Email", &R::Author_Email},
            {"General_Email", &R::General_Email},
            {"Support_Email", &R::Support_Email},
            {"Sales_Email", &R::Sales_Email},
            {"General_Phone", &R::General_Phone},
            {"Support_Phone", &R::Support_Phone},
            {"Sales_Phone", &R::Sales_Phone},
            {"Fax_Phone", &R::Fax_Phone},
            {"ASP_Member_Number", &R::ASP_Member_Number},
            {"TPA_Member_ID", &R::TPA_Member_ID},
            {"State_Province", &R::State_Province},
            {"Application_Info_URL", &R::Application_Info_URL},
            {"Application_Screenshot_URL", &R::Application_Screenshot_URL},
            {"Application_Icon_URL", &R::Application_Icon_URL},
            {"Application_XML_File_URL", &R::Application_XML_File_URL},
            {"Primary_Download_URL", &R::Primary_Download_URL},
            {"Secondary_Download_URL", &R::Secondary_Download_URL},
            {"Additional_Download_URL_1", &R::Additional_Download_URL_1},
            {"Additional_Download_URL_2", &R::Additional_Download_URL_2},
        };
        for (const auto& [tag, field] : plain)
            rows.push_back(Text(tag, field));
        rows.push_back({Open("Application_Order_URL"), [this](std::size_t& i) {
                            r_.Application_Order_URL =
                                Single(Value(Line(i)), "Application_Order_URL");
                            ResellerIds(Line(i));
                        }});
        rows.push_back(ListIgnoringCase("Program_Specific_Category", &R::PAD_Specific_Category,
                                        SpecificCategories()));
        rows.push_back(NonEmpty("Program_Categories", &R::PAD_Categories));
        rows.push_back(ListIgnoringCase("Program_Category_Class", &R::Program_Category_Class,
                                        CategoryClasses()));
        rows.push_back(BlockLines("Distribution_Permissions", &R::Distribution_Permissions));
        rows.push_back(BlockLines("EULA", &R::EULA));
        return rows;
    }

    // Lines after "<Program_Descriptions>" up to its closing tag: one section per language.
    void ReadDescriptions(std::size_t& i) {
        while (i + 1 < lines_.size()) {
            ++i;
            const std::string& line = Line(i);
            if (ContainsNoCase(line, "</Program_Descriptions>"))
                return;
            if (line.find('/') != npos)
                continue;
            const std::size_t open = line.find('<');
            const std::size_t close = line.rfind('>');
            // Only a tag names a language; a stray text line would never find its end.
            if (open == npos || close == npos || close < open)
                continue;
            const std::string element = line.substr(open + 1, close - open - 1);
            const std::string language = LanguageFromElement(element);
            if (language.empty())
                continue;
            ReadSection(i, element, Name(language));
        }
    }

    void ReadSection(std::size_t& i, const std::string& element, const std::string& language) {
        const bool english = platform::CapitalizeFirst(language) == "English";
        // One language, one tab: a later section of a language already read ("German" after
        // "german") is passed over, and the first one's texts stay.
        bool again = english && englishRead_;
        for (const DescriptionTab& tab : r_.DescriptionTabs)
            again = again || platform::SameNameIgnoringCase(tab.Language, language);
        const std::string close = Close(element);
        const std::string suffix = english ? "" : " (" + language + ")";
        std::string keywords, desc45, desc80, desc250, desc450, desc2000;
        const auto counted = [&](const char* tag, std::size_t limit, bool reduceLast) {
            if (ContainsNoCase(Line(i), Close(tag)))
                return Value(Line(i));
            return platform::text::Utf8Left(Block(i, tag, reduceLast), limit);
        };
        while (i + 1 < lines_.size()) {
            ++i;
            const std::string& line = Line(i);
            if (ContainsNoCase(line, close))
                break;
            if (ContainsNoCase(line, "<Keywords>")) {
                keywords = Single(Value(line), "Keywords" + suffix);
            } else if (ContainsNoCase(line, "<Char_Desc_45>")) {
                desc45 = Single(Value(line), "Char_Desc_45" + suffix);
            } else if (ContainsNoCase(line, "<Char_Desc_80>")) {
                desc80 = Single(Value(line), "Char_Desc_80" + suffix);
            } else if (ContainsNoCase(line, "<Char_Desc_250>")) {
                desc250 = counted("Char_Desc_250", kDesc250Limit, false);
                if (english && !again)
                    AddLines(r_.English.Desc250, desc250);
            } else if (ContainsNoCase(line, "<Char_Desc_450>")) {
                desc450 = counted("Char_Desc_450", kDesc450Limit, true);
                if (english && !again)
                    AddLines(r_.English.Desc450, desc450);
            } else if (ContainsNoCase(line, "<Char_Desc_2000>")) {
                desc2000 = counted("Char_Desc_2000", kDesc2000Limit, false);
                if (english && !again)
                    AddLines(r_.English.Desc2000, desc2000);
            }
        }
        if (again)
            return;
        if (english) {
            englishRead_ = true;
            r_.English.Keywords = keywords;
            r_.English.Desc45 = desc45;
            r_.English.Desc80 = desc80;
            return;
        }
        const bool complete = !keywords.empty() && !desc45.empty() && !desc80.empty() &&
                              !desc250.empty() && !desc450.empty() && !desc2000.empty();
        // A name that cannot head its section of the product's description file gets no tab.
        if (!complete || CheckLanguageName(language) != LanguageNameProblem::None)
            return;
        CreateTab(r_, language);
        DescriptionTab& tab = r_.DescriptionTabs.back();
        tab.Keywords = keywords;
        tab.Desc45 = desc45;
        tab.Desc80 = desc80;
        tab.Desc250 = AsLines(desc250);
        tab.Desc450 = AsLines(desc450);
        tab.Desc2000 = AsLines(desc2000);
    }

    const Lines& lines_;
    ProductRecord& r_;
    const Entries years_;
    PadReadReport report_;
    bool englishRead_ = false;
    const std::vector<bool> programNameLines_;
    const std::vector<bool> companyNameLines_;
};

}  // namespace

PadNames ScanPadNames(const Lines& lines) {
    // The main pass itself, so that no line it passes over (a description, a block's lines)
    // or reads as another element can name what it does not save.
    ProductRecord probe;
    Reader(lines, probe, 0).Run();
    return {probe.Program_Name, probe.Company_Name};
}

std::string LanguageFromElement(const std::string& element) {
    std::string language = element;
    for (char& c : language) {
        if (c == '_')
            c = ' ';
    }
    return TrimBlanks(language);
}

PadReadReport ReadPad(const Lines& lines, ProductRecord& record, int currentYear) {
    return Reader(lines, record, currentYear).Run();
}

}  // namespace product::pad
