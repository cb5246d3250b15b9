/*
 * Writes and reads the product-folder files as lists of tag lines, with the field table driving
 * both directions. Each writer walks FieldsOfFile for its file and turns every field into one tag
 * line or a block of lines through the field's pointer to a record member. Each reader registers
 * one TagHandler or BlockHandler per field, adds any extra tags, and hands them all to ScanTags,
 * which passes over the lines once and calls whichever handlers match. The handlers capture the
 * record and lists by reference, so they are built and run within the same call. The description
 * file, the company-folder copy, the fast category and the registration code type have their own
 * code.
 */
#include "product/product_files.h"

#include <initializer_list>
#include <utility>

#include "platform/files/path_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_helpers.h"
#include "product/description_languages.h"
#include "product/product_fields.h"
#include "product/product_lists.h"

namespace product {

namespace {

using platform::Lines;
// Drops every CR and LF, not just the trailing ones, and keeps all other characters: "a\r\nb"
// becomes "ab".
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
    // Trailing commas come from the text writers below, which add one after each ticked item:
    // "x,y," becomes "x,y". An empty text stays empty.
    for (int i = 0; i < 3 && !text.empty() && text.back() == ','; ++i)
        text.pop_back();
    return text;
}

// n commas give n+1 pieces, with empty pieces kept: "" gives one empty piece and "a,,b" gives "a",
// "" and "b". The callers trim the pieces or skip empty ones.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        if (c == ',') {
            pieces.push_back(std::move(piece));
            // A moved-from string is valid but has no fixed value; clearing it makes sure the next
            // piece starts empty.
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    pieces.push_back(std::move(piece));
    return pieces;
}

// A field's lines in its file: a block of lines, or one tag line.
void AppendField(Lines& lines, const ProductRecord& record, const ProductField& field) {
    // The kind decides which member pointer is used; for each kind the table sets only that
    // pointer.
    switch (field.Kind) {
        case FieldKind::Block:
            AppendBlock(lines, field.Tag, record.*field.Block);
            return;
        case FieldKind::Flag:
            lines.push_back(ValueLine(field.Tag, YesNo(record.*field.Flag)));
            return;
        case FieldKind::Ticks:
            // The operating systems by their PAD names, the languages by their captions.
            lines.push_back(ValueLine(field.Tag, field.Ticked == &ProductRecord::Program_OS_Support
                                                     ? OsSupportText(record)
                                                     : LanguageText(record)));
            return;
        case FieldKind::Text:
        case FieldKind::List:
        case FieldKind::ListAnyCase:
        case FieldKind::Year:
        case FieldKind::Option:
            lines.push_back(ValueLine(field.Tag, record.*field.Text));
            return;
    }
}

// The file's line order is the order FieldsOfFile gives.
void AppendFields(Lines& lines, const ProductRecord& record, FieldFile file) {
    for (const ProductField* field : FieldsOfFile(file))
        AppendField(lines, record, *field);
}

// Three single lines, then three blocks, under the same tags that ReadDescription reads.
void AppendDescription(Lines& lines, const DescriptionTab& tab) {
    lines.push_back(ValueLine("Keywords", tab.Keywords));
    lines.push_back(ValueLine("Char_Desc_45", tab.Desc45));
    lines.push_back(ValueLine("Char_Desc_80", tab.Desc80));
    AppendBlock(lines, "Char_Desc_250", tab.Desc250);
    AppendBlock(lines, "Char_Desc_450", tab.Desc450);
    AppendBlock(lines, "Char_Desc_2000", tab.Desc2000);
}

// When cut is true, as it is for the English tab, the 45- and 80-character descriptions are
// shortened with Utf8Left to 45 and 80. Keywords and the three blocks are never shortened.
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

// Each line is cleaned so that no CR or LF inside it can break the file's line structure. The
// opening and closing tags get lines of their own, which ScanTags needs to find where the block
// ends.
void AppendBlock(Lines& lines, const std::string& tag, const Lines& text) {
    lines.push_back(Open(tag));
    for (const std::string& line : text)
        lines.push_back(Clean(line));
    lines.push_back(Close(tag));
}

Lines ReadTagFile(const std::filesystem::path& path) {
    // The loaded bytes are converted to UTF-8 before splitting, so every reader sees the same
    // encoding.
    return platform::SplitLines(platform::text::ToUtf8(platform::LoadFileToString(path)));
}

// Block handlers are tried before tag handlers, so a line that opens a block is never offered to a
// tag. The lines inside a block are not tested for tags either.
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
        // The first block whose opening text the line contains takes the line.
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (!platform::ContainsNoCase(line, blockOpens[b]))
                continue;
            Lines text;
            std::size_t j = i + 1;
            // The closing tag is matched ignoring case, like the opening one. If no closing line
            // follows, the block runs to the end of the file.
            while (j < lines.size() && !platform::ContainsNoCase(lines[j], blockCloses[b])) {
                text.push_back(lines[j]);
                ++j;
            }
            // An empty block still calls its setter with no lines, which empties the member.
            blocks[b].Set(std::move(text));
            i = j;  // the closing line (or the end)
            wasBlock = true;
            break;
        }
        if (wasBlock)
            continue;
        // Every tag whose opening text the line contains is called, not just the first. A repeated
        // tag calls its setter again, so the last line holding it decides the value.
        for (std::size_t t = 0; t < tags.size(); ++t) {
            if (platform::ContainsNoCase(line, tagOpens[t]))
                tags[t].Set(platform::TagInnerText(line));
        }
    }
}

// Systems are written in OperatingSystems order, not in the order they were ticked. If the second
// and third captions are ticked, the text is their two PAD names joined by a comma.
std::string OsSupportText(const ProductRecord& record) {
    std::string text;
    for (const std::string& caption : OperatingSystems()) {
        if (IsTicked(record.Program_OS_Support, caption))
            text += OsPadName(caption) + ",";
    }
    return DropTrailingCommas(text);
}

// Languages keep their caption spelling and follow the order of record.LanguageList, which
// ReadLanguages may have extended.
std::string LanguageText(const ProductRecord& record) {
    std::string text;
    for (const std::string& caption : record.LanguageList) {
        if (IsTicked(record.Program_Language, caption))
            text += caption + ",";
    }
    return DropTrailingCommas(text);
}

Lines ProductFileLines(const ProductRecord& record, const ProductFileState& state) {
    // Starting from the short file's lines makes "product.dat" open with the same heading lines.
    Lines lines = ShortProductFileLines(record, state.EditDate);
    lines.push_back(ValueLine("Version_Submitted", state.VersionSubmitted));
    // The line is written only when the flag is false. ReadProductFile sets the flag to true
    // before it scans, so a file without this line reads as imported.
    if (!state.PadImported)
        lines.push_back("<PAD_Imported>NO</PAD_Imported>");
    AppendFields(lines, record, FieldFile::Product);
    return lines;
}

Lines ShortProductFileLines(const ProductRecord& record, const std::string& editDate) {
    Lines lines;
    AppendFields(lines, record, FieldFile::ProductHeading);
    lines.push_back(ValueLine("Edit_Date", editDate));
    return lines;
}

Lines FastCatLines(const std::string& fastCategory) {
    return {ValueLine("Fast_Category", fastCategory)};
}

Lines DescriptionLines(const ProductRecord& record) {
    // The "UTF-8" first line is a marker that ReadDescriptionFile skips.
    Lines lines{"UTF-8", "<English>"};
    AppendDescription(lines, record.English);
    lines.push_back("</English>");
    // Each tab's language name becomes its section's tag, and ReadDescriptionFile reads that tag
    // back as the tab name.
    for (const DescriptionTab& tab : record.DescriptionTabs) {
        lines.push_back(Open(tab.Language));
        AppendDescription(lines, tab);
        lines.push_back(Close(tab.Language));
    }
    return lines;
}

Lines ProductCompanyLines(const ProductRecord& record) {
    Lines lines;
    AppendFields(lines, record, FieldFile::Company);
    return lines;
}

// Only the first line equal to the State_Province line built from the same value is replaced. If
// the company fields hold no such line, nothing changes.
Lines CompanyFolderLines(const ProductRecord& record) {
    Lines lines = ProductCompanyLines(record);
    // This copy keeps only a state picked from the list, and the resellers' company IDs.
    const std::string state = ValueLine("State_Province", record.State_Province);
    for (std::string& line : lines) {
        if (line == state) {
            line = ValueLine("State_Province", record.State_Province_Selected);
            break;
        }
    }
    // The writer uses "ESellerateCompanyAff" while ReadProductCompanyFile registers
    // "eSellerateCompanyAff". ScanTags ignores case, so the two still match.
    lines.push_back(ValueLine("ESellerateCompanyAff", record.ESellerateCompanyAff));
    lines.push_back(ValueLine("ShareItCompanyAff", record.ShareItCompanyAff));
    return lines;
}

Lines AffiliateLines(const ProductRecord& record) {
    Lines lines;
    AppendFields(lines, record, FieldFile::Affiliate);
    return lines;
}

Lines RegKeyLines(const ProductRecord& record) {
    Lines lines;
    AppendFields(lines, record, FieldFile::RegKey);
    return lines;
}

// When withFastCategory is set, Fast_Category comes first. ReadCategoryFile ignores an empty value
// or "none" there.
Lines CategoryLines(const ProductRecord& record, const std::string& fastCategory,
                    bool withFastCategory) {
    Lines lines;
    if (withFastCategory)
        lines.push_back(ValueLine("Fast_Category", fastCategory));
    AppendFields(lines, record, FieldFile::Category);
    return lines;
}

Lines UrlsLines(const ProductRecord& record) {
    Lines lines;
    AppendFields(lines, record, FieldFile::Urls);
    return lines;
}

namespace {

// Each comma-separated item names one entry, by its PAD name or its caption.
void ReadOsSupport(ProductRecord& record, const std::string& v) {
    // Items are trimmed of spaces on both sides and matched ignoring case, against either the PAD
    // name or the caption. Systems are only ever ticked here, never unticked, so earlier ticks
    // stay. An item that matches no caption is dropped.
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
    // Only one space is removed at each end: "English, German" yields "German". A piece of a
    // single space becomes empty and is skipped.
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
        // An unknown language joins the list with the file's spelling, so LanguageText writes it
        // back unchanged. A known one is ticked under the list's spelling.
        if (caption.empty()) {
            caption = piece;
            record.LanguageList.push_back(caption);
        }
        SetTicked(record.Program_Language, caption, true);
    }
}

void ReadField(ProductRecord& record, const ProductField& field, const Entries& years,
               const std::string& v) {
    switch (field.Kind) {
        case FieldKind::Text:
            record.*field.Text = v;
            break;
        case FieldKind::List:
        case FieldKind::Option:
            // List and Option need an exact entry; any other value leaves the member as it was.
            if (EntryIndex(field.ListEntries(), v) >= 0)
                record.*field.Text = v;
            break;
        case FieldKind::ListAnyCase:
            // The record takes the entry's own spelling, so any case of an entry is stored in the
            // list's form.
            for (const std::string& entry : field.ListEntries()) {
                if (platform::SameNameIgnoringCase(entry, v)) {
                    record.*field.Text = entry;
                    break;
                }
            }
            break;
        case FieldKind::Year:
            // Only a value among the given years is taken. The other files pass an empty list, so
            // a Year field is set only from "product.dat".
            if (EntryIndex(years, v) >= 0)
                record.*field.Text = v;
            break;
        case FieldKind::Flag:
            // Only exactly "Y" gives true; "y", "N" or an empty value give false.
            record.*field.Flag = v == "Y";
            break;
        case FieldKind::Ticks:
            if (field.Ticked == &ProductRecord::Program_OS_Support)
                ReadOsSupport(record, v);
            else
                ReadLanguages(record, v);
            break;
        case FieldKind::Block:
            // AddFieldHandlers sends Block fields to block handlers, so this case is never reached
            // through a tag.
            break;  // read as a block
    }
}

// Handlers for the fields of the files, each filling its field of the record.
void AddFieldHandlers(std::vector<TagHandler>& tags, std::vector<BlockHandler>& blocks,
                      ProductRecord& record, std::initializer_list<FieldFile> files,
                      const Entries& years) {
    // Each handler captures the record, the years and the field's table entry by reference. That
    // is why every caller runs ScanTags before those go out of scope.
    for (const FieldFile file : files) {
        for (const ProductField* field : FieldsOfFile(file)) {
            if (field->Kind == FieldKind::Block) {
                const auto member = field->Block;
                blocks.push_back(
                    {field->Tag, [&record, member](Lines v) { record.*member = std::move(v); }});
            } else {
                tags.push_back({field->Tag, [&record, field, &years](const std::string& v) {
                                    ReadField(record, *field, years, v);
                                }});
            }
        }
    }
}

// Extra tags from the caller come first in the vector. On a line that matches several tags, their
// handlers run in that order.
void ScanFields(const Lines& lines, ProductRecord& record, FieldFile file,
                std::vector<TagHandler> tags = {}) {
    std::vector<BlockHandler> blocks;
    const Entries noYears;  // only "product.dat" holds years
    AddFieldHandlers(tags, blocks, record, {file}, noYears);
    ScanTags(lines, tags, blocks);
}

}  // namespace

void ReadProductFile(const Lines& lines, int currentYear, ProductRecord& record,
                     ProductFileState& state) {
    // The file counts as imported unless its PAD_Imported line says exactly "NO".
    state.PadImported = true;
    const Entries years = YearEntries(currentYear);
    std::vector<TagHandler> tags{
        {"Edit_Date", [&](const std::string& v) { state.EditDate = v; }},
        {"Version_Submitted", [&](const std::string& v) { state.VersionSubmitted = v; }},
        {"PAD_Imported",
         [&](const std::string& v) {
             if (v == "NO")
                 state.PadImported = false;
         }},
    };
    std::vector<BlockHandler> blocks;
    // Both the heading and the product fields are read, because "product.dat" opens with the
    // heading.
    AddFieldHandlers(tags, blocks, record, {FieldFile::ProductHeading, FieldFile::Product}, years);
    ScanTags(lines, tags, blocks);
}

// Sections are cut by position rather than by ScanTags. Any line of at least 3 characters is taken
// as an opening tag, and its name is everything but its first and last character: "<German>" gives
// "German" and looks for "</German>".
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
        // If no closing line was found, this steps past the end and the loop stops.
        ++i;  // past the closing line
        // The name is compared with "English" exactly, so any other spelling becomes a separate
        // tab whose descriptions are not shortened.
        if (name == "English") {
            ReadDescription(section, record.English, true);
        } else {
            CreateTab(record, name);
            ReadDescription(section, record.DescriptionTabs.back(), false);
        }
    }
}

void ReadProductCompanyFile(const Lines& lines, ProductRecord& record) {
    ScanFields(
        lines, record, FieldFile::Company,
        {{"eSellerateCompanyAff", [&](const std::string& v) { record.ESellerateCompanyAff = v; }},
         {"ShareItCompanyAff", [&](const std::string& v) { record.ShareItCompanyAff = v; }}});
    record.State_Province_Selected.clear();  // a loaded state picks no list entry
}

void ReadAffiliateFile(const Lines& lines, ProductRecord& record) {
    ScanFields(lines, record, FieldFile::Affiliate);
}

void ReadRegKeyFile(const Lines& lines, ProductRecord& record) {
    ScanFields(lines, record, FieldFile::RegKey);
    // The type is derived after the scan, so the code fields just loaded decide it.
    record.Code_Type = EffectiveCodeType(record);
}

void ReadUrlsFile(const Lines& lines, ProductRecord& record) {
    ScanFields(lines, record, FieldFile::Urls);
}

void ReadFastCatFile(const Lines& lines, std::string& selectedFastCategory) {
    // Any value is taken, even an empty one.
    ScanTags(lines, {{"Fast_Category", [&](const std::string& v) { selectedFastCategory = v; }}});
}

void ReadCategoryFile(const Lines& lines, ProductRecord& record,
                      std::string& selectedFastCategory) {
    ScanFields(lines, record, FieldFile::Category, {{"Fast_Category", [&](const std::string& v) {
                                                         if (!v.empty() && v != "none")
                                                             selectedFastCategory = v;
                                                     }}});
}

// Complex beats Personal, which beats Single. With Complex_Code and Single_Registration_Code both
// filled, the result is "Complex". With no code field filled, the stored type is kept.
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
    // The old values are kept so the change test at the end can compare against them.
    const std::string country = record.Country;
    const std::string state = record.State_Province;
    // "england" may appear anywhere in the name, while "gb" must be the whole name ignoring case.
    // "United Kingdom" itself does not contain "state", so the next test leaves it alone.
    if (platform::ContainsNoCase(record.Country, "england") ||
        platform::SameNameIgnoringCase(record.Country, "gb")) {
        record.Country = "United Kingdom";
    }
    if ((platform::ContainsNoCase(record.Country, "united") &&
         platform::ContainsNoCase(record.Country, "state")) ||
        platform::SameNameIgnoringCase(record.Country, "usa") ||
        platform::SameNameIgnoringCase(record.Country, "us")) {
        record.Country = "USA";
        // The state becomes whatever LookupState returns for it from the states file.
        record.State_Province = platform::LookupState(record.State_Province, statesFile);
    }
    // The list selection is cleared only when the state text actually changed. If the lookup
    // returns the same text, the selection is kept.
    if (record.State_Province != state)
        record.State_Province_Selected.clear();
    return record.Country != country || record.State_Province != state;
}

}  // namespace product
