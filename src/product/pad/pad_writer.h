#pragma once

#include <optional>
#include <string>

#include "product/description_languages.h"
#include "product/product_values.h"

namespace product::pad {

// The PAD file of a product: PAD 2.01 with the Affiliates extension 1.1, as UTF-8 XML text,
// every line ended by CR LF. Values are escaped, so the file is well-formed whatever they hold.
std::string WritePad(const ProductValues& values);

// A description language a PAD file cannot carry as it is (stored before such names were
// refused at entry): its name breaks the name rule or is a PAD element's, or it shares its
// element with another language (Other: that one).
struct UnwritableLanguageName {
    std::string Language;
    LanguageNameProblem Problem = LanguageNameProblem::None;
    std::string Other;
    bool operator==(const UnwritableLanguageName&) const = default;
};
// The first such language; none when the file can be written.
std::optional<UnwritableLanguageName> UnwritableLanguage(const ProductValues& values);
// What "Create PAD" says instead of writing such a file: the language to rename, and why.
std::string UnwritableLanguageMessage(const UnwritableLanguageName& name);

// The save dialog's first name for a product's PAD file: blanks become "_", quotes, colons,
// commas, full stops and slashes go, and ".xml" follows.
std::string DefaultPadFileName(const std::string& productName);
// The chosen name with ".xml" appended unless it holds ".xml" (ignoring case) already.
std::string WithXmlExtension(const std::string& fileName);

inline constexpr const char* kPadFilesFolder = "PAD Files";

inline constexpr const char* kExportFieldsMessage =
    "Not all fields were filled out correctly. Return to blinking tabs and make necessary "
    "corrections. The fields that should be corrected are blinking, too. Point them with the "
    "mouse to learn what changes you have to make.";
// The save dialog's questions, asked once ".xml" has been added to the chosen name.
std::string ReplaceQuestion(const std::string& path);
std::string CreateQuestion(const std::string& path);

}  // namespace product::pad
