/*
 * Provides the product description tabs' texts and small checks: characters left in a
 * length-limited field, whether a language tab may be added or removed, and the prompts and
 * status-bar hints around the catalogue. The functions keep no state and work only on their
 * arguments and the header's constants.
 */
#include "product/description_tabs.h"

#include "platform/text/encoding.h"

namespace product {

namespace {

// Upper-cases only ASCII a to z. Every other byte, including each byte of a multi-byte UTF-8
// character, is left as is, so "é" and "É" still differ.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

}  // namespace

int CharsLeft(int limit, const std::string& singleLine) {
    return limit - static_cast<int>(platform::text::Utf8Length(singleLine));
}

int CharsLeft(int limit, const platform::Lines& lines) {
    // Summed as long long over all lines. The breaks between lines add nothing, so a 250-character
    // block split over three lines leaves 0 at limit 250.
    long long used = 0;
    for (const std::string& line : lines) used += static_cast<long long>(platform::text::Utf8Length(line));
    return static_cast<int>(limit - used);
}

bool LanguageTaken(const std::vector<std::string>& extraLanguages, const std::string& name) {
    // "English" counts as taken in any case, so "english" is refused even though no extra tab has
    // that name.
    if (SameNoCase(name, kEnglish)) return true;
    for (const std::string& language : extraLanguages) {
        if (SameNoCase(language, name)) return true;
    }
    return false;
}

std::string LanguageTakenMessage(const std::string& name) { return name + kLanguageExistsSuffix; }

// Unlike LanguageTaken, this is an exact comparison: only a caption spelled "English" is
// protected.
bool CanDeleteLanguage(const std::string& caption) { return caption != kEnglish; }

std::string CatalogueHint(bool haveCompanies, bool haveProducts) {
    if (!haveCompanies && !haveProducts) {
        return "Click \"New Company\" button to enter your company information or \"Import\" "
               "button to import data from PAD file.";
    }
    if (haveCompanies && !haveProducts) {
        return "Click \"New Product\" button to enter your product information or \"Import\" "
               "button to import product data from PAD file.";
    }
    // Listed products, with or without companies, give no hint.
    return {};
}

std::string DeleteCompanyQuestion(const std::string& company) {
    return "Are you sure you want to delete " + company + " company?";
}

std::string ResumeQuestion(const std::string& name, const std::string& version) {
    return "The last submission was not finished. Would you like to resume the last "
           "submission?\r\n\r\nProduct Name: " +
           name + "\r\nProduct Version: " + version +
           "\r\n\r\nWarning! If you choose \"No\", the resume data will be lost!";
}

}  // namespace product
