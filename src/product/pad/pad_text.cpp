#include "product/pad/pad_text.h"

#include <cstdint>

#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_encode.h"

namespace product::pad {

namespace {

bool TagStart(std::string_view line, std::size_t i) {
    if (line[i] != '<' || i + 1 >= line.size())
        return false;
    const char c = line[i + 1];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '/' || c == '?' ||
           c == '!';
}

// The element name of a tag that starts at its "<" ("/" of a closing tag left out).
std::string_view TagName(std::string_view tag) {
    std::size_t start = 1;
    if (start < tag.size() && tag[start] == '/')
        ++start;
    std::size_t end = start;
    while (end < tag.size() && tag[end] != '>' && tag[end] != ' ' && tag[end] != '/' &&
           tag[end] != '\t')
        ++end;
    return tag.substr(start, end - start);
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Breaks one physical line between adjacent tags, except between an opening tag and its own
// closing tag.
void BreakBetweenTags(std::string_view line, platform::Lines& out) {
    std::size_t segment = 0;                          // start of the line being built
    std::size_t lastTagEnd = std::string_view::npos;  // just after the last tag's ">"
    std::string_view lastTag;
    std::size_t i = 0;
    while (i < line.size()) {
        if (!TagStart(line, i)) {
            ++i;
            continue;
        }
        const std::size_t close = line.find('>', i);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = line.substr(i, close + 1 - i);
        bool adjacent = lastTagEnd != std::string_view::npos;
        for (std::size_t k = lastTagEnd; adjacent && k < i; ++k)
            adjacent = Blank(line[k]);
        const bool ownPair = adjacent && tag[1] == '/' && lastTag.size() > 1 && lastTag[1] != '/' &&
                             lastTag[1] != '?' && lastTag[1] != '!' &&
                             lastTag[lastTag.size() - 2] != '/' &&
                             platform::EqualsNoCase(TagName(tag), TagName(lastTag));
        if (adjacent && !ownPair) {
            out.emplace_back(line.substr(segment, lastTagEnd - segment));
            segment = lastTagEnd;
        }
        lastTag = tag;
        lastTagEnd = close + 1;
        i = close + 1;
    }
    out.emplace_back(line.substr(segment));
}

void AppendCodePoint(std::string& out, std::uint32_t cp) {
    platform::text::AppendUtf8(out, static_cast<char32_t>(cp));
}

// A character reference at text[i] ("&#...;"): its length, 0 when it is none we decode.
std::size_t CharacterReference(std::string_view text, std::size_t i, std::uint32_t& cp) {
    std::size_t k = i + 2;
    const bool hex = k < text.size() && (text[k] == 'x' || text[k] == 'X');
    if (hex)
        ++k;
    const std::size_t digits = k;
    std::uint32_t value = 0;
    while (k < text.size() && k - digits < 8) {
        const char c = text[k];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        ++k;
    }
    if (k == digits || k >= text.size() || text[k] != ';')
        return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    cp = value;
    return k + 1 - i;
}

}  // namespace

platform::Lines SplitPadLines(std::string_view bytes) {
    const std::string text = platform::text::ToUtf8(bytes);
    platform::Lines lines;
    std::size_t start = 0;
    const std::string_view all(text);
    while (start < all.size()) {
        std::size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = all.size();
        BreakBetweenTags(all.substr(start, end - start), lines);
        if (end < all.size() && all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::string DecodePadValue(std::string_view text) {
    static constexpr struct {
        std::string_view name;
        char value;
    } kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out.push_back(text[i++]);
            continue;
        }
        bool done = false;
        for (const auto& entity : kEntities) {
            if (text.compare(i, entity.name.size(), entity.name) == 0) {
                out.push_back(entity.value);
                i += entity.name.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        std::uint32_t cp = 0;
        if (i + 1 < text.size() && text[i + 1] == '#') {
            if (const std::size_t length = CharacterReference(text, i, cp)) {
                AppendCodePoint(out, cp);
                i += length;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string EncodePadValue(std::string_view text) {
    // Control characters other than tab and the line breaks have no place in a PAD value.
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\r' || c == '\n')
            kept.push_back(c);
    return platform::ReplaceChars(kept, {{'&', "&amp;"},
                                         {'<', "&lt;"},
                                         {'>', "&gt;"},
                                         {'"', "&quot;"},
                                         {'\'', "&apos;"},
                                         {'\r', "&#13;"},
                                         {'\n', "&#10;"}});
}

std::string RemoveDoubleSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out.push_back(c);
    }
    return out;
}

std::string TrimBlanks(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && Blank(text[start]))
        ++start;
    while (end > start && Blank(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

bool HoldsAngleBrackets(std::string_view text) {
    return text.find_first_of("<>") != std::string_view::npos;
}

std::string WithoutAngleBrackets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '<' && c != '>')
            out.push_back(c);
    }
    return out;
}

}  // namespace product::pad
