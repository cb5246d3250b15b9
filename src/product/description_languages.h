#pragma once

#include <string>

#include "product/product_record.h"

namespace product {

// Description limits of the five counted fields.
inline constexpr int kDesc45Limit = 45;
inline constexpr int kDesc80Limit = 80;
inline constexpr int kDesc250Limit = 250;
inline constexpr int kDesc450Limit = 450;
inline constexpr int kDesc2000Limit = 2000;

// A language name becomes the tag of its section in "description.dat" and, each blank
// written as "_", the element of its section in the PAD file: it begins with a letter or "_"
// and holds only letters, digits, blanks, "-" and "_" (letters and marks beyond ASCII as XML
// allows them in element names).
bool IsValidLanguageName(const std::string& name);

enum class AddLanguageOutcome { Added, Exists, Invalid, Reserved };
struct AddLanguageResult {
    AddLanguageOutcome Outcome = AddLanguageOutcome::Added;
    std::string Message;  // to show when nothing was added
};
inline constexpr const char* kInvalidLanguageName =
    "A language name must begin with a letter or \"_\" and may hold only letters, digits, "
    "blanks, \"-\" and \"_\".";
// An entry of the program's language list is kept between tags of the product file, which
// cannot hold "<" or ">".
inline constexpr const char* kListLanguageTagMarks =
    "A language name cannot contain the characters < and >.";
// A name that is also a tag of its section in "description.dat" would end the section early.
bool IsDescriptionTag(const std::string& name);
// The message for such a name.
std::string ReservedLanguageMessage(const std::string& name);

// "Add Language": a new empty tab after the others, unless the name is "English" or an
// existing tab's caption ignoring case, or cannot head a section of "description.dat".
AddLanguageResult AddLanguage(ProductRecord& record, const std::string& name);
// Adds a tab without checks (opening a product, PAD import).
void CreateTab(ProductRecord& record, const std::string& name);
// Removes every extra tab.
void ClearTabs(ProductRecord& record);
// Removes extra tab `index`; the later tabs move up.
void DeleteTab(ProductRecord& record, std::size_t index);

inline constexpr const char* kEnglishCannotBeDeleted = "English language cannot be deleted";
inline constexpr const char* kConfirmDeleteLanguage =
    "Are you sure you want to delete this language?";

// The counter of a description field: limit minus its characters (line breaks not counted).
int CharactersLeft(int limit, const std::string& text);
int CharactersLeft(int limit, const platform::Lines& lines);

}  // namespace product
