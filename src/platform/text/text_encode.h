#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Entity decoding scans left to right and never scans its own output again, so "&amp;quot;"
// becomes "&quot;". Entity names are matched in lower case only.
// "&quot;", "&apos;" and "&amp;".
std::string DecodeXmlEntities(std::string_view text);
// "&quot;", "&nbsp;" (one space), "&apos;" and "&amp;".
std::string DecodeHtmlEntities(std::string_view text);
// The same, over the text itself (no second copy of a large page).
void DecodeXmlEntitiesInPlace(std::string& text);
void DecodeHtmlEntitiesInPlace(std::string& text);
// Each character of the table replaced by its text, every other character kept.
struct CharReplacement {
    char from;
    std::string_view to;
};
std::string ReplaceChars(std::string_view text, std::initializer_list<CharReplacement> table);

// Apostrophe, double quote and ampersand as entities; angle brackets are left as they are.
std::string EncodeXmlEntities(std::string_view text);

// Text for an HTML page: & < > " and ' as entities (' as "&#39;", which every browser reads).
std::string HtmlEscape(std::string_view text);

// Form URL encoding byte by byte: letters, digits and * - . @ _ stay, a space becomes "+"
// (or "%20" when spaceAsPercent is set), every other byte "%" and two upper-case hex digits.
std::string UrlEncode(std::string_view text, bool spaceAsPercent);

// Captions show a single "&" as a shortcut mark; doubling shows it as a plain ampersand.
std::string DoubleAmpersands(std::string_view text);
// The reverse: each "&&" becomes "&", a single "&" is kept.
std::string StripAmpersands(std::string_view text);

// An address without its scheme: a text starting with "HTT" (any case) loses seven characters,
// one starting with "FTP" six; any other text comes back unchanged.
std::string StripUrlScheme(std::string_view text);

}  // namespace platform
