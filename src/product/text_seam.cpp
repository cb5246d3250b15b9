#include "product/text_seam.h"

namespace product {

std::string TrimTrailingBlanks(const std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos) return text;
    return text.substr(0, last + 1);
}

std::string TrimLeadingBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return text;
    return text.substr(first);
}

std::string FirstKeywords(const std::string& text, int limit) {
    // Copy up to the limit-th comma; then one trailing blank and one trailing comma go.
    std::string copied;
    int count = 0;
    for (const char c : text) {
        copied.push_back(c);
        if (c == ',' && ++count >= limit) break;
    }
    if (!copied.empty() && copied.back() == ' ') copied.pop_back();
    if (!copied.empty() && copied.back() == ',') copied.pop_back();
    return copied;
}

}  // namespace product
