#pragma once

#include <vector>

namespace support {

// Two spellings of a site name and whether they are one site: ASCII and Cyrillic case make
// the same site, any other difference two sites.
struct SiteNameSpelling {
    const char* First;
    const char* Second;
    bool Same;
};

inline const std::vector<SiteNameSpelling>& SiteNameSpellings() {
    static const std::vector<SiteNameSpelling> spellings = {
        {"Beta Soft", "BETA SOFT", true},
        {"Бета Soft", "БЕТА Soft", true},
        {"ёlka", "Ёlka", true},
        {"Жук Яр", "жук яр", true},
        {"Café", "CAFÉ", false},          // a Latin accent keeps its case
        {"Café", "Cafe\xCC\x81", false},  // composed and decomposed é
        {"Beta Soft", "Beta  Soft", false},
        {"Beta Soft", "Beta Soft ", false},
        {"Αλφα", "ΑΛΦΑ", false},  // Greek is not folded
    };
    return spellings;
}

}  // namespace support
