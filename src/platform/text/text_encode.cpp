#include "platform/text/text_encode.h"

#include <cstddef>
#include <initializer_list>

#include "platform/text/ascii_case.h"

namespace platform {
namespace {

struct Entity {
    std::string_view name;
    char value;
};

// Decodes text[0, size) into text itself: the output is never longer than what it reads.
void DecodeEntitiesInPlace(std::string& text, std::initializer_list<Entity> entities) {
    const std::string_view in(text);
    std::size_t w = 0;
    std::size_t i = 0;
    while (i < in.size()) {
        bool replaced = false;
        if (in[i] == '&') {
            for (const Entity& e : entities) {
                if (in.compare(i, e.name.size(), e.name) == 0) {
                    text[w++] = e.value;
                    i += e.name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            text[w++] = in[i++];
    }
    text.resize(w);
}

}  // namespace

void DecodeXmlEntitiesInPlace(std::string& text) {
    DecodeEntitiesInPlace(text, {{"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}});
}

void DecodeHtmlEntitiesInPlace(std::string& text) {
    DecodeEntitiesInPlace(text,
                          {{"&quot;", '"'}, {"&nbsp;", ' '}, {"&apos;", '\''}, {"&amp;", '&'}});
}

std::string DecodeXmlEntities(std::string_view text) {
    std::string out(text);
    DecodeXmlEntitiesInPlace(out);
    return out;
}

std::string DecodeHtmlEntities(std::string_view text) {
    std::string out(text);
    DecodeHtmlEntitiesInPlace(out);
    return out;
}

std::string ReplaceChars(std::string_view text, std::initializer_list<CharReplacement> table) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const CharReplacement* found = nullptr;
        for (const CharReplacement& r : table) {
            if (r.from == c) {
                found = &r;
                break;
            }
        }
        if (found)
            out += found->to;
        else
            out += c;
    }
    return out;
}

std::string EncodeXmlEntities(std::string_view text) {
    return ReplaceChars(text, {{'\'', "&apos;"}, {'"', "&quot;"}, {'&', "&amp;"}});
}

std::string HtmlEscape(std::string_view text) {
    return ReplaceChars(
        text, {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}});
}

std::string UrlEncode(std::string_view text, bool spaceAsPercent) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                           (u >= '0' && u <= '9') || u == '*' || u == '-' || u == '.' || u == '@' ||
                           u == '_';
        if (plain) {
            out += c;
        } else if (u == ' ' && !spaceAsPercent) {
            out += '+';
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        }
    }
    return out;
}

std::string DoubleAmpersands(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

std::string StripAmpersands(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&')
            ++i;
    }
    return out;
}

std::string StripUrlScheme(std::string_view text) {
    // The first three letters decide, so "https://" keeps its last slash.
    std::size_t cut = 0;
    if (StartsWithNoCase(text, "HTT")) {
        cut = 7;
    } else if (StartsWithNoCase(text, "FTP")) {
        cut = 6;
    }
    return std::string(text.substr(cut < text.size() ? cut : text.size()));
}

}  // namespace platform
