#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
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

// What one rule of a field tests; the rule fails when its test holds.
enum class RuleTest {
    Empty,           // the text is empty
    Lacks,           // the text does not contain Arg, ignoring case
    Is,              // the text equals Arg
    BeginsWithNone,  // the text begins with none of the "|"-separated Arg, ignoring case
    EndsWithNone,    // the text ends with none of the "|"-separated Arg, ignoring case
    NotConsisting,   // a character of the text is not in Arg
    ShorterThan,     // fewer characters than the number Arg
    NoFile,          // no file at the path
    NoText,          // multi-line: no line, or one empty line
    OverLimit,       // multi-line: more characters than the number Arg
    NoTick,          // a check list with nothing ticked
    NoCurrency,      // a price in another currency without its currency code
    NoExpireBasis,   // expire info ticked without what it is based on
};

struct FieldRule {
    RuleTest Test = RuleTest::Empty;
    const char* Arg = "";
    const char* Message = "";
};

// A field's rules in the order they run: the first that fails gives its message. A field
// without rules always passes.
class FieldRules {
  public:
    static constexpr std::size_t kMost = 3;
    constexpr FieldRules() = default;
    // More than kMost rules do not compile: the table is a constant.
    constexpr FieldRules(std::initializer_list<FieldRule> rules) {
        for (const FieldRule& rule : rules)
            rules_.at(count_++) = rule;
    }
    constexpr const FieldRule* begin() const { return rules_.data(); }
    constexpr const FieldRule* end() const { return rules_.data() + count_; }

  private:
    std::array<FieldRule, kMost> rules_{};
    std::size_t count_ = 0;
};

// A field the whole-form check passes by; its place in that order otherwise.
inline constexpr int kNotVisited = -1;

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
    // The PAD element that carries it (its row in the PAD file's table places it and says how
    // it is read), or nullptr when a PAD file does not.
    const char* Pad = nullptr;
    FieldRules Rules{};
    const char* Keep = nullptr;  // the characters its text is reduced to before its rules
    bool OptionalUrl = false;    // its rules pass it when empty or only "http://" or "https://"
    // Its place in the whole-form check's own order, counted from 1, and a second one when the
    // check visits it twice; kNotVisited when it passes it by. 0 is a row that does not say.
    int Visit = 0;
    int VisitAgain = kNotVisited;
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
