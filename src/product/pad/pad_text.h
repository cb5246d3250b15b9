#pragma once

#include <string>
#include <string_view>

#include "platform/files/tag_line_file.h"

namespace product::pad {

// A PAD file's bytes as lines of UTF-8 text. A byte order mark goes, lines that are not UTF-8
// are read as Windows-1252; lines end at CR LF, a lone CR or a lone LF; and a line is broken
// where one tag closes and another element's tag follows, so a file written on one line reads
// like one written element by element ("<X></X>" stays on one line).
platform::Lines SplitPadLines(std::string_view bytes);

// The five XML entities and decimal or hexadecimal character references, decoded in one pass
// (a decoded "&" never starts another entity).
std::string DecodePadValue(std::string_view text);
// "&", "<", ">" and both quotes as entities; CR and LF as character references, so the value
// stays on its line; other control characters, which XML cannot hold, are left out.
std::string EncodePadValue(std::string_view text);

// Every run of blanks reduced to one blank (at the start and the end too).
std::string RemoveDoubleSpaces(std::string_view text);
// Blanks and tabs removed at both ends; a text of blanks only becomes empty.
std::string TrimBlanks(std::string_view text);

// Whether the text holds "<" or ">".
bool HoldsAngleBrackets(std::string_view text);
// The text without "<" and ">".
std::string WithoutAngleBrackets(std::string_view text);

}  // namespace product::pad
