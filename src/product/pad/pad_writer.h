#pragma once

#include <optional>
#include <string>

#include "product/product_values.h"

namespace product::pad {

// The PAD file of a product: PAD 2.01 with the Affiliates extension 1.1, as UTF-8 XML text,
// every line ended by CR LF. Values are escaped, so the file is well-formed whatever they hold.
std::string WritePad(const ProductValues& values);

// The first description language whose name cannot be a PAD element name (stored before
// such names were refused at entry); none when the file can be written.
std::optional<std::string> UnwritableLanguage(const ProductValues& values);
// What "Create PAD" says instead of writing such a file.
std::string UnwritableLanguageMessage(const std::string& language);

// The element name of a description language: a blank is written as "_".
std::string LanguageElement(const std::string& language);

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
