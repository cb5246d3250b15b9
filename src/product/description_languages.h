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

// A language name heads its section of "description.dat" and, each blank written as "_", is
// the element of its section in the PAD file, which every common XML reader must read (the
// first and the fifth editions of XML alike) and the import must take back as the same name.
// So it begins with a letter and holds only letters, the digits 0 to 9, blanks and "-", with
// no blank at its end and no "_". Its letters are those of ASCII, Latin-1 and Latin
// Extended-A, Greek, Cyrillic, Hebrew and Arabic, kana, Hangul and the CJK ideographs, as XML
// lists them as letters in every edition.
bool IsValidLanguageName(const std::string& name);

enum class AddLanguageOutcome { Added, Exists, Invalid, Reserved };
struct AddLanguageResult {
    AddLanguageOutcome Outcome = AddLanguageOutcome::Added;
    std::string Message;  // to show when nothing was added
};
inline constexpr const char* kInvalidLanguageName =
    "A language name must begin with a letter and may hold only letters, the digits 0 to 9, "
    "blanks and \"-\", and must not end with a blank.";
// An entry of the program's language list is kept between tags of the product file, which
// cannot hold "<" or ">".
inline constexpr const char* kListLanguageTagMarks =
    "A language name cannot contain the characters < and >.";
// A name whose element is one of the PAD file's own elements ("Program Name" is written
// <Program_Name>), in any case, would be read in that element's place; the fields' tags also
// end a section of "description.dat".
bool IsReservedLanguageName(const std::string& name);
// The message for such a name.
std::string ReservedLanguageMessage(const std::string& name);

// Why a description language cannot be kept as it is in a PAD file; None when it can.
enum class LanguageNameProblem { None, Characters, Reserved };
LanguageNameProblem CheckLanguageName(const std::string& name);

// "Add Language": a new empty tab after the others, unless the name is "English" or an
// existing tab's caption ignoring case (one element each), or CheckLanguageName refuses it.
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
