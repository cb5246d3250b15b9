/*
 * Reads a PAD file's lines into a ProductRecord. Reader builds one row per readable element from
 * the element table and sorts the rows by rank, then walks the lines once. Each line is read as
 * the first row whose opening tag it holds, by that element's PadRead rule, and a
 * Program_Descriptions block is handed to ReadDescriptions, which reads one section per language.
 * Block rules may take several lines and move the shared index forward, so the main loop resumes
 * after them. Stripped angle brackets and bracketed names are gathered in a PadReadReport.
 * ScanPadNames runs the same pass on a throwaway record to get just the two names.
 */
#include "product/pad/pad_reader.h"

#include <algorithm>
#include <utility>

#include "platform/files/path_case.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_helpers.h"
#include "product/description_languages.h"
#include "product/pad/pad_elements.h"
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
    // TagInnerText takes the text between the line's tags, and the entities in it are then
    // decoded.
    return DecodePadValue(platform::TagInnerText(line));
}

// An empty value adds no line.
void AddLines(Lines& field, const std::string& text) {
    // Appends each line of the text to the field, so a repeated element adds to the field instead
    // of replacing it.
    for (std::string& line : platform::SplitLines(text))
        field.push_back(std::move(line));
}

Lines AsLines(const std::string& text) {
    Lines lines;
    AddLines(lines, text);
    return lines;
}

bool WholeNumber(const std::string& text) {
    // Example: "123456789" passes, while "1234567890" (ten digits), "", "12.5" and "-3" do not.
    return !text.empty() && text.size() <= 9 && platform::ConsistsOfChars(text, "0123456789");
}

// A one-character day or month gets its leading "0".
std::string TwoCharacters(std::string value) {
    // Example: "7" becomes "07"; an empty or longer value stays as it is.
    if (value.size() == 1)
        value.insert(value.begin(), '0');
    return value;
}

// A number from 1 to 12 becomes the month list's entry at that index, so entry 0 is never chosen
// this way: "3" becomes "03" and then MonthEntries()[3]. Any other text, such as a month name, is
// returned as padded, and Choose then matches it against the entries.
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

// Unlike Choose, stores the list's own spelling of the entry, so a value "english" stores
// "English" when that is the entry. The first match wins, and an empty value changes nothing.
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
    // caption is searched for in the operating system's caption and value in the file's text, both
    // ignoring case: "Win95" in the file ticks each caption holding "95".
    const char* caption;
    const char* value;
} kOsWords[] = {{"3.1x", "Win 3.1x"},    {"95", "Win95"},         {"98", "Win98"},
                {"s ME", "WinME"},       {"NT 3", "WinNT 3.x"},   {"NT 4", "WinNT 4.x"},
                {"2000", "Windows2000"}, {"2003", "Windows2003"}, {"s XP", "WinXP"},
                {"s CE", "Windows CE"}};

// Reseller IDs that an order address carries.
constexpr struct {
    // keyWord must appear in the order address line, marker precedes the ID, and the ID is made of
    // the characters in allowed. Several rules set ShareItAff, and the last rule that finds an ID
    // wins.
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

// Per line, whether it stands inside the section (its opening and closing lines included);
// the descriptions are passed over, as the main pass reads them apart. Empty when the file
// has no such section.
std::vector<bool> SectionLines(const Lines& lines, const std::string& section) {
    std::vector<bool> inside(lines.size(), false);
    bool found = false;
    bool in = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Descriptions are skipped by moving i to their closing line, so an element in them named
        // like the section neither opens nor closes it.
        if (ContainsNoCase(lines[i], "<Program_Descriptions>")) {
            while (i + 1 < lines.size() && !ContainsNoCase(lines[i], "</Program_Descriptions>"))
                ++i;
            continue;
        }
        // The opening and closing lines are both marked, since the flag is stored before the
        // closing test; a second section of the same name is marked as well.
        if (ContainsNoCase(lines[i], Open(section))) {
            in = true;
            found = true;
        }
        inside[i] = in;
        if (ContainsNoCase(lines[i], Close(section)))
            in = false;
    }
    // Empty, not all false, when the section never opens, so callers test empty() to fall back to
    // every line.
    return found ? inside : std::vector<bool>{};
}

// Which lines may name the product ("Program_Name") or the company ("Company_Name"): those
// holding the tag inside its own section ("Program_Info", "Company_Info") when the file has
// that section, else every line holding it. A description language of that name, or the same
// tag elsewhere, names nothing then.
std::vector<bool> NameLineFlags(const Lines& lines, const PadElement& name) {
    const std::string tag = name.Name;
    // Example: when the file has a Company_Info section, a Company_Name line outside it stays
    // false and is never read as the company's name.
    const std::vector<bool> section = SectionLines(lines, LayoutOf(name.Section).Name);
    std::vector<bool> flags(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i)
        flags[i] = ContainsNoCase(lines[i], Open(tag)) && (section.empty() || section[i]);
    return flags;
}

class Reader {
  public:
    Reader(const Lines& lines, ProductRecord& record, int currentYear)
        : lines_(lines), r_(record), years_(YearEntries(currentYear)) {
        for (const PadElement& element : PadElements()) {
            // Description elements get no row, since Run hands the whole Program_Descriptions
            // block to ReadDescriptions.
            if (element.Read == PadRead::Not || element.Read == PadRead::Description)
                continue;
            rows_.push_back({&element, Open(element.Name)});
            // Each Name element gets its own flags, worked out once here from the whole file.
            if (element.Read == PadRead::Name)
                nameLines_.push_back({&element, NameLineFlags(lines, element)});
        }
        // stable_sort keeps file order among equal ranks, so a line holding two tags is read only
        // as the lower-ranked element, or as the earlier listed one when ranks tie.
        std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
            return a.element->Rank < b.element->Rank;
        });
    }

    PadReadReport Run() {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            // Tested before any row, so an element tag inside the descriptions is never read as a
            // top-level element.
            if (ContainsNoCase(lines_[i], "<Program_Descriptions>")) {
                ReadDescriptions(i);
                continue;
            }
            for (const Row& row : rows_) {
                if (ContainsNoCase(lines_[i], row.open)) {
                    // Read may move i past a block's lines, and the loop's ++i then resumes after
                    // them; the break reads each line as one element at most.
                    Read(*row.element, i);
                    break;
                }
            }
        }
        return std::move(report_);
    }

  private:
    struct Row {
        const PadElement* element;
        std::string open;
    };

    const std::string& Line(std::size_t i) const { return lines_[i]; }

    // Strips the brackets and records the field's name each time, so a field whose element appears
    // twice may be listed twice.
    std::string Single(const std::string& value, const std::string& field) {
        if (!HoldsAngleBrackets(value))
            return value;
        report_.AngleBracketsRemoved.push_back(field);
        return WithoutAngleBrackets(value);
    }

    // Keeps the brackets and only sets the flag, which the import turns into a refusal.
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
        // The opening line is kept whole, tags included, and TagInnerText strips the outer tags
        // from the joined text at the end. Without a closing tag the rest of the file is joined,
        // and reduceLastLine applies RemoveDoubleSpaces to the closing line only.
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

    // Reads the element on line i into its field by its rule; i ends on the last line read.
    void Read(const PadElement& e, std::size_t& i) {
        // The tag also serves as the field name reported when brackets are stripped.
        const std::string tag = e.Name;
        switch (e.Read) {
            case PadRead::Text:
                r_.*e.Text = Single(Value(Line(i)), tag);
                break;
            case PadRead::Trimmed:
                r_.*e.Text = Single(TrimBlanks(Value(Line(i))), tag);
                break;
            case PadRead::Name:
                // A Name line outside its allowed lines is skipped, yet it still ends the row
                // search in Run, so that line is read as nothing.
                if (NameLines(e)[i])
                    r_.*e.Text = Name(TrimBlanks(Value(Line(i))));
                break;
            case PadRead::NonEmpty:
                // An empty value keeps the field as it was; a non-empty one is stripped as Text
                // is.
                if (const std::string value = Value(Line(i)); !value.empty())
                    r_.*e.Text = Single(value, tag);
                break;
            case PadRead::Price: {
                // Example: "19,95" becomes "19.95"; brackets are stripped before the commas are
                // replaced.
                std::string value = Single(Value(Line(i)), tag);
                for (char& c : value) {
                    if (c == ',')
                        c = '.';
                }
                r_.*e.Text = value;
                break;
            }
            case PadRead::Size: {
                // Example: "1.234.567" and "1,234,567" both become "1234567".
                std::string value;
                for (const char c : Single(Value(Line(i)), tag)) {
                    if (c != '.' && c != ',')
                        value.push_back(c);
                }
                r_.*e.Text = value;
                break;
            }
            case PadRead::List:
                Choose(r_.*e.Text, Value(Line(i)), e.ListEntries());
                break;
            case PadRead::ListAnyCase:
                ChooseIgnoringCase(r_.*e.Text, Value(Line(i)), e.ListEntries());
                break;
            case PadRead::Month:
                // MonthName turns "3" or "03" into the list's month entry before Choose matches
                // it.
                Choose(r_.*e.Text, MonthName(Value(Line(i))), MonthEntries());
                break;
            case PadRead::Day:
                Choose(r_.*e.Text, TwoCharacters(Value(Line(i))), DayEntries());
                break;
            case PadRead::Year:
                Choose(r_.*e.Text, Value(Line(i)), years_);
                break;
            case PadRead::Flag:
                // Only an exact "Y" ticks; "y", "Yes" or an empty value untick it, so the flag is
                // always written.
                r_.*e.Flag = Value(Line(i)) == "Y";
                break;
            case PadRead::Commission:
                if (const std::string value = Value(Line(i)); WholeNumber(value))
                    r_.*e.Text = value;
                break;
            case PadRead::Lines:
                AddLines(r_.*e.Block, Value(Line(i)));
                break;
            case PadRead::Block:
                // Block moves i to the last line it read.
                AddLines(r_.*e.Block, Block(i, tag));
                break;
            case PadRead::OperatingSystems:
                OperatingSystems(Value(Line(i)), r_.*e.Block);
                break;
            case PadRead::Languages:
                Languages(Value(Line(i)), r_.*e.Block);
                break;
            case PadRead::OrderUrl:
                r_.*e.Text = Single(Value(Line(i)), tag);
                // The IDs are taken from the raw line, not the decoded value, so the address is
                // matched as it stands in the file.
                ResellerIds(Line(i));
                break;
            case PadRead::Not:
            case PadRead::Description:
                break;
        }
    }

    // Read calls this only for Name rows, each of which got an entry in the constructor.
    const std::vector<bool>& NameLines(const PadElement& e) const {
        for (const auto& [element, flags] : nameLines_) {
            if (element == &e)
                return flags;
        }
        return nameLines_.front().second;
    }

    void OperatingSystems(const std::string& value, std::vector<std::string>& ticked) {
        // A caption is ticked when the value contains it or when an entry of kOsWords matches both
        // caption and value. Nothing is ever unticked here, so ticks already in the field stay.
        for (const std::string& caption : product::OperatingSystems()) {
            bool tick = ContainsNoCase(value, caption);
            for (const auto& word : kOsWords) {
                if (ContainsNoCase(caption, word.caption) && ContainsNoCase(value, word.value))
                    tick = true;
            }
            if (tick)
                SetTicked(ticked, caption, true);
        }
    }

    void Languages(const std::string& value, std::vector<std::string>& ticked) {
        // start <= size lets a trailing empty item be visited and skipped. One leading and one
        // trailing space are removed from each item, no more: "English, German ,French" gives
        // "English", "German" and "French".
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
            // A language name is checked for angle brackets as a product name is; only the
            // report's flag matters, not the returned value.
            Name(item);
            std::string found;
            // The last entry equal ignoring case wins, and the list's own spelling is ticked; an
            // unknown language is appended to LanguageList as written.
            for (const std::string& entry : r_.LanguageList) {
                if (platform::EqualsNoCase(entry, item))
                    found = entry;
            }
            if (found.empty()) {
                r_.LanguageList.push_back(item);
                found = item;
            }
            SetTicked(ticked, found, true);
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
            // The marker's length is skipped and the ID runs up to the first character not in
            // allowed; an empty ID leaves the field as it was.
            for (std::size_t k = std::string(rule.marker).size(); k < from.size(); ++k) {
                if (std::string_view(rule.allowed).find(from[k]) == std::string_view::npos)
                    break;
                id.push_back(from[k]);
            }
            if (!id.empty())
                r_.*rule.field = id;
        }
    }

    // Lines after "<Program_Descriptions>" up to its closing tag: one section per language.
    void ReadDescriptions(std::size_t& i) {
        while (i + 1 < lines_.size()) {
            ++i;
            const std::string& line = Line(i);
            if (ContainsNoCase(line, "</Program_Descriptions>"))
                return;
            // A line holding "/", such as a closing tag, never opens a language section.
            if (line.find('/') != npos)
                continue;
            const std::size_t open = line.find('<');
            const std::size_t close = line.rfind('>');
            // Only a tag names a language; a stray text line would never find its end.
            if (open == npos || close == npos || close < open)
                continue;
            // Example: "<Brazilian_Portuguese>" gives the element "Brazilian_Portuguese" and the
            // language "Brazilian Portuguese".
            const std::string element = line.substr(open + 1, close - open - 1);
            const std::string language = LanguageFromElement(element);
            if (language.empty())
                continue;
            // ReadSection takes the lines up to the section's closing tag and leaves i there.
            ReadSection(i, element, Name(language));
        }
    }

    void ReadSection(std::size_t& i, const std::string& element, const std::string& language) {
        // An English section fills r_.English instead of a tab.
        const bool english = platform::CapitalizeFirst(language) == "English";
        // One language, one tab: a later section of a language already read ("German" after
        // "german") is passed over, and the first one's texts stay.
        bool again = english && englishRead_;
        // again is also true when any tab already in the record has this language, ignoring case.
        for (const DescriptionTab& tab : r_.DescriptionTabs)
            again = again || platform::SameNameIgnoringCase(tab.Language, language);
        const std::string close = Close(element);
        const std::string suffix = english ? "" : " (" + language + ")";
        std::string keywords, desc45, desc80, desc250, desc450, desc2000;
        // A single-line value is taken whole, while a multi-line block is cut to the limit by
        // Utf8Left, so the limit applies only to values spread over several lines.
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
            // The tags are tested in this order and each line is read once; a line holding none of
            // them is ignored.
            if (ContainsNoCase(line, "<Keywords>")) {
                keywords = Single(Value(line), "Keywords" + suffix);
            } else if (ContainsNoCase(line, "<Char_Desc_45>")) {
                desc45 = Single(Value(line), "Char_Desc_45" + suffix);
            } else if (ContainsNoCase(line, "<Char_Desc_80>")) {
                desc80 = Single(Value(line), "Char_Desc_80" + suffix);
            } else if (ContainsNoCase(line, "<Char_Desc_250>")) {
                desc250 = counted("Char_Desc_250", kDesc250Limit, false);
                // English long texts are appended right away while the short ones are stored after
                // the loop; a repeated English section skips both.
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
        // A repeated section was still read up to its closing tag, so its lines are never taken
        // for top-level elements.
        if (again)
            return;
        if (english) {
            englishRead_ = true;
            r_.English.Keywords = keywords;
            r_.English.Desc45 = desc45;
            r_.English.Desc80 = desc80;
            return;
        }
        // A language other than English gets a tab only when all six texts are present: a missing
        // Keywords line, for one, drops the whole language.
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
        // The long texts are split into lines, as AddLines does for the English ones.
        tab.Desc250 = AsLines(desc250);
        tab.Desc450 = AsLines(desc450);
        tab.Desc2000 = AsLines(desc2000);
    }

    const Lines& lines_;
    ProductRecord& r_;
    const Entries years_;
    PadReadReport report_;
    // Marks English as read, so a later English section counts as a repeat even though English has
    // no tab.
    bool englishRead_ = false;
    // The element rows by rank, and the lines that may hold each name.
    std::vector<Row> rows_;
    std::vector<std::pair<const PadElement*, std::vector<bool>>> nameLines_;
};

}  // namespace

PadNames ScanPadNames(const Lines& lines) {
    // The main pass itself, so that no line it passes over (a description, a block's lines)
    // or reads as another element can name what it does not save.
    ProductRecord probe;
    // Year 0 only changes which years the list offers, and this probe is thrown away.
    Reader(lines, probe, 0).Run();
    return {probe.Program_Name, probe.Company_Name};
}

std::string LanguageFromElement(const std::string& element) {
    // Example: "_Traditional_Chinese_" becomes " Traditional Chinese " and is trimmed to
    // "Traditional Chinese"; an element made only of underscores gives an empty name, which
    // ReadDescriptions skips.
    std::string language = element;
    for (char& c : language) {
        if (c == '_')
            c = ' ';
    }
    return TrimBlanks(language);
}

PadReadReport ReadPad(const Lines& lines, ProductRecord& record, int currentYear) {
    // Each call builds a fresh Reader, so the report and englishRead_ never carry over between
    // reads.
    return Reader(lines, record, currentYear).Run();
}

}  // namespace product::pad
