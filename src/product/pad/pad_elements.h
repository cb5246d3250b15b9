#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "product/product_lists.h"
#include "product/product_record.h"
#include "product/product_values.h"

namespace product::pad {

// The sections of the PAD file, each written around its elements.
enum class PadSection {
    File,  // XML_DIZ_INFO, around all the others
    VersionInfo,
    Company,
    Contact,
    Support,
    Program,
    FileInfo,
    Expire,
    Descriptions,  // one section of its elements per description language
    Affiliates,
    Web,
    ApplicationUrls,
    DownloadUrls,
    Permissions,
    Asp,
    Tpa,
};

// A section as written: the section it stands in, the indents of its opening and closing lines
// and of its elements' lines.
struct PadSectionLayout {
    PadSection Section;
    const char* Name;
    PadSection Parent;
    const char* OpenIndent;
    const char* CloseIndent;
    const char* ValueIndent;
};

// How the import reads an element's line into the editor's fields.
enum class PadRead {
    Not,               // it does not
    Text,              // the line's value
    Trimmed,           // the value without leading and trailing blanks
    Name,              // trimmed, and read only inside its own section when the file has one
    NonEmpty,          // the value, an empty one leaving the field as it is
    Price,             // the value with "," read as "."
    Size,              // the value without "." and ","
    List,              // the value when it is one of the field's entries
    ListAnyCase,       // the entry that equals the value ignoring case
    Month,             // a month's number or name
    Day,               // a day, "7" read as "07"
    Year,              // one of the year list's entries
    Flag,              // ticked when "Y"
    Commission,        // a whole number of at most 9 digits
    Lines,             // the value's lines, added to the field's
    Block,             // the value up to its closing tag, over lines, added to the field's
    OperatingSystems,  // ticks the systems the value names
    Languages,         // ticks the comma-separated languages, adding those the list lacks
    OrderUrl,          // the value, and the resellers' IDs the address carries
    Description,       // read with its language's section
};

// One element of the PAD file.
struct PadElement {
    const char* Name;
    PadSection Section;
    // What the export writes: a product value, a value made from them or a fixed text; an
    // element with none of them is not written (the import neither reads it, but no language
    // may take its name).
    std::string ProductValues::*Value = nullptr;
    std::string (*Made)(const ProductValues&) = nullptr;
    const char* Fixed = nullptr;
    std::string Desc::*DescValue = nullptr;  // an element of each description language
    // How the import reads it, and into which field.
    PadRead Read = PadRead::Not;
    std::string ProductRecord::*Text = nullptr;
    bool ProductRecord::*Flag = nullptr;
    platform::Lines ProductRecord::*Block = nullptr;  // also a check list's ticked entries
    const Entries& (*ListEntries)() = nullptr;
    // A line holding several elements is read as the one of the lowest rank.
    int Rank = 0;
};

// The PAD file's elements in file order, and its sections, each before its first element.
std::span<const PadElement> PadElements();
std::span<const PadSectionLayout> PadSections();
const PadSectionLayout& LayoutOf(PadSection section);

// Whether a name, ignoring ASCII case, is one of the PAD file's own elements (those the export
// writes and the import reads): the reader finds its values by these names, so a language
// element of such a name would be read in their place.
bool IsPadElementName(std::string_view name);

// The element name of a description language: a blank is written as "_".
std::string LanguageElement(std::string_view language);

}  // namespace product::pad
