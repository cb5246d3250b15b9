#pragma once

#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "product/product_record.h"

namespace product::pad {

// The company and product a PAD file names, as the import looks them up before reading it:
// the names ReadPad reads from the same lines, so the product asked about is the one saved.
struct PadNames {
    std::string Program_Name;
    std::string Company_Name;
};
PadNames ScanPadNames(const platform::Lines& lines);

// What reading a PAD file into the editor's fields met on the way.
struct PadReadReport {
    // Single-line fields whose value lost "<" or ">", which their files cannot keep, in the
    // order they were read; a description field is named with its language.
    std::vector<std::string> AngleBracketsRemoved;
    // A product, company or language name held "<" or ">": the file cannot be imported.
    bool NameHoldsAngleBrackets = false;
};

// Reads the PAD file's lines into the editor's fields: each element that the file holds
// sets its field as the import does; fields the file does not carry are left as they are.
// Extra description languages with all six texts become tabs; the language list gains the
// languages it lacks. currentYear fixes the year list's entries.
PadReadReport ReadPad(const platform::Lines& lines, ProductRecord& record, int currentYear);

// The language an element name stands for: "_" is written for a blank.
std::string LanguageFromElement(const std::string& element);

}  // namespace product::pad
