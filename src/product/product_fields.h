#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "product/product_lists.h"
#include "product/product_record.h"

namespace product {

// The product-folder file that holds a field. "product.dat" opens with its heading, the
// lines the short product file holds too.
enum class FieldFile {
    ProductHeading,
    Product,
    Company,
    Affiliate,
    RegKey,
    Urls,
    Category,  // the last
};

// How a field's value is kept, written and read.
enum class FieldKind {
    Text,         // a single-line text
    List,         // a drop-down's text; reading keeps only one of its entries
    ListAnyCase,  // the same, reading the entry that matches ignoring case
    Year,         // a drop-down of years; reading keeps only one of the year entries
    Option,       // the registration method's buttons; reading keeps only one of its entries
    Flag,         // a tick box, "Y" or "N" in its file
    Block,        // a multi-line text, a block of lines in its file
    Ticks,        // a check list: its file's form is made by its own code in product_files.cpp
};

// One editor field that a product-folder file holds. The description tabs ("description.dat"),
// the fast category, the language list's own entries, the state picked from its list and the
// company affiliate IDs of the company folder's file are special and kept in their own code.
struct ProductField {
    const char* Tag;  // its tag in its file, and the field's name in the editor and quick help
    FieldKind Kind;
    std::string ProductRecord::*Text = nullptr;                 // Text, List, Year, Option
    bool ProductRecord::*Flag = nullptr;                        // Flag
    platform::Lines ProductRecord::*Block = nullptr;            // Block
    std::vector<std::string> ProductRecord::*Ticked = nullptr;  // Ticks
    const Entries& (*ListEntries)() = nullptr;                  // List, ListAnyCase, Option
    FieldFile File = FieldFile::Product;
    int Line = 0;                // its place among its file's fields
    bool Kept = false;           // what a PAD file does not carry: clearing some fields keeps it
    const char* Page = nullptr;  // the editor page that shows it
    // The PAD element that carries it (the PAD writer and reader place it in its section), or
    // nullptr when a PAD file does not.
    const char* Pad = nullptr;
};

// Every field, in editor order.
std::span<const ProductField> ProductFields();
// The fields one file holds, in the order the file holds them.
const std::vector<const ProductField*>& FieldsOfFile(FieldFile file);
// The field of a tag (exactly as written), or nullptr.
const ProductField* FindProductField(std::string_view tag);
// Whether the field is a single-line text of the editor.
bool IsSingleLineText(const ProductField& field);

// Empties the editor as `ClearFields` does, keeping what a PAD file does not carry: the four
// local file paths, the four product IDs, the back-link page, the commissions, the
// registration method and codes (the fields marked Kept above).
void ClearSomeFields(ProductRecord& record);

}  // namespace product
