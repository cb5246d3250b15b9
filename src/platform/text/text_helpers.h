#pragma once

// The shared text routines: searching and cutting (text_search.h), entities, URL encoding and
// captions (text_encode.h), the system proxy (proxy_env.h), and below trimming, case,
// character sets and a few small texts. Text is UTF-8; the routines that count characters
// say so.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/files/tag_line_file.h"
#include "platform/proxy_env.h"
#include "platform/text/text_encode.h"
#include "platform/text/text_search.h"

namespace platform {

// Spaces (byte 32 only) at the start or end removed; a text of nothing but spaces comes back
// unchanged.
std::string TrimLeadingSpaces(std::string_view text);
std::string TrimTrailingSpaces(std::string_view text);
// Every run of spaces becomes one space, at the start and end too.
std::string CollapseSpacesW(std::string_view text);

// The first limit - 1 comma-separated items: characters are copied until the limit - 1-th
// comma has been copied, then one trailing space and after it one trailing comma go. A text
// with fewer commas comes back whole (with that trimming); a limit of 1 or less gives only
// the first character.
std::string FirstCommaItems(std::string_view text, int limit);

// ASCII letters lowered, then the first character raised.
std::string CapitalizeFirst(std::string_view text);
// ASCII and Cyrillic small letters (ё included) raised to capitals; everything else kept.
std::string UpperCaseCyr(std::string_view text);

// Whether every character of the text occurs in the set; true for an empty text.
bool ConsistsOfChars(std::string_view text, std::string_view set);
// The characters of the text that occur in the set, in their order.
std::string KeepChars(std::string_view text, std::string_view set);

// A leading "-" and then every decimal digit of the text wherever it stands, as a number; 0
// when there is no digit. Never fails: a number beyond the 64-bit range gives the nearest
// limit, so sorting and rebuilding lists never stops on a stray text.
std::int64_t ExtractInteger(std::string_view text);

// A multipart form boundary: 29 hyphens and the local time as month, day, two-digit year,
// hour, minute, second and milliseconds.
std::string MakeBoundary(const IClock& clock);
std::string MakeBoundary();

// Characters in a text control's lines, line breaks not counted.
std::size_t RichEditTextLength(const Lines& lines);

}  // namespace platform
