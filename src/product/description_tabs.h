#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/tag_line_file.h"

namespace product {

// The five description fields with a counter, in tab order: 45, 80, 250, 450, 2000.
inline constexpr std::array<int, 5> kDescriptionLimits{45, 80, 250, 450, 2000};

// Characters left in a description field: limit minus its characters (code points), the
// line breaks of a multi-line text not counted. Below zero when the text is too long.
int CharsLeft(int limit, const platform::Lines& lines);
int CharsLeft(int limit, const std::string& singleLine);

inline constexpr const char* kEnglish = "English";
inline constexpr const char* kLanguageExistsSuffix = " description is already created.";
inline constexpr const char* kEnglishCannotBeDeleted = "English language cannot be deleted";
inline constexpr const char* kDeleteLanguageQuestion =
    "Are you sure you want to delete this language?";

// Whether a language is "English" or already has an extra tab, ignoring case.
bool LanguageTaken(const std::vector<std::string>& extraLanguages, const std::string& name);
std::string LanguageTakenMessage(const std::string& name);
// The "English" tab (exact caption) stays.
bool CanDeleteLanguage(const std::string& caption);

// Status-bar hint of the catalogue page; empty when a product is listed.
std::string CatalogueHint(bool haveCompanies, bool haveProducts);
std::string DeleteCompanyQuestion(const std::string& company);
inline constexpr const char* kDeleteProductQuestion = "Are you sure?";
inline constexpr const char* kDownloadSitesQuestion =
    "A new site database should be downloaded before you can submit your products. Would you "
    "like to download it now?";
std::string ResumeQuestion(const std::string& name, const std::string& version);

}  // namespace product
