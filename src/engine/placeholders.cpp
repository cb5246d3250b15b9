/*
 * Expands bar-delimited tokens in script and product text through a caller's resolver, and can
 * mark resolved data so its bars and 0xFF bytes are not read as token syntax. MarkAsData turns
 * each '|' and 0xFF into a two-byte pair, and UnmarkData turns those pairs back. Marked text
 * therefore passes through further ExpandTokens calls unchanged until it is unmarked.
 */
#include "engine/placeholders.h"

#include "platform/tag_line_file.h"

namespace engine {

namespace {

// A data bar is stored as 0xFF 0x01 and a data 0xFF as 0xFF 0x02; 0xFF never occurs in the
// UTF-8 texts of scripts and products.
constexpr char kMark = '\xFF';
constexpr char kMarkedBar = '\x01';
constexpr char kMarkedMark = '\x02';

}  // namespace

// A token runs from one '|' to the next, bars included: "a|Name|b" calls resolve("|Name|"), and
// "||" is resolved as a two-bar token.
std::string ExpandTokens(std::string_view text,
                         const std::function<ResolvedToken(std::string_view)>& resolve,
                         bool markData) {
    std::string out;
    std::string token;
    bool inToken = false;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '|') {
            (inToken ? token : out) += c;
        } else if (!inToken) {
            token = "|";
            inToken = true;
        } else {
            token += '|';
            ResolvedToken value = resolve(token);
            out += (value.IsData && markData) ? MarkAsData(value.Text) : value.Text;
            token.clear();
            inToken = false;
        }
    }
    // An unclosed token, as in "a|b", is kept as written.
    if (inToken)
        out += token;
    return out;
}

std::string MarkAsData(std::string_view pageText) {
    std::string out;
    out.reserve(pageText.size());
    for (const char c : pageText) {
        if (c == '|') {
            out += kMark;
            out += kMarkedBar;
        } else if (c == kMark) {
            out += kMark;
            out += kMarkedMark;
        } else {
            out += c;
        }
    }
    return out;
}

std::string UnmarkData(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A 0xFF not followed by 0x01 or 0x02, or standing last, is copied unchanged.
        if (text[i] == kMark && i + 1 < text.size() &&
            (text[i + 1] == kMarkedBar || text[i + 1] == kMarkedMark)) {
            out += text[i + 1] == kMarkedBar ? '|' : kMark;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsNotWinSite(std::string_view currentSiteName) {
    return !platform::ContainsNoCase(currentSiteName, "WinSite");
}

}  // namespace engine
