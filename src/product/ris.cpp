/*
 * Reduces company and product names to the form their folders use, and checks or compares names
 * through that form.
 */
#include "product/ris.h"

#include "platform/files/path_case.h"
#include "platform/text/text_helpers.h"

namespace product {

// Drops the five separator characters, then trims both ends: "Acme, Inc." becomes "Acme Inc".
std::string RIS(const std::string& name) {
    std::string kept;
    kept.reserve(name.size());
    for (const char c : name) {
        if (c != ',' && c != '.' && c != '/' && c != ':' && c != '\\')
            kept.push_back(c);
    }
    return platform::TrimLeadingSpaces(platform::TrimTrailingSpaces(kept));
}

bool IsUsableName(const std::string& name) {
    return !RIS(name).empty();
}

bool SameFolder(const std::string& a, const std::string& b) {
    return platform::SameNameIgnoringCase(RIS(a), RIS(b));
}

}  // namespace product
