#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::text {

bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes the code point at pos and moves pos past it; an invalid byte gives U+FFFD and
// advances by one.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Windows-1252 bytes as UTF-8. The five bytes 1252 leaves undefined keep their code point.
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 as Windows-1252; a character 1252 cannot hold becomes a decimal numeric character
// reference, so nothing is lost.
std::string Utf8ToCp1252(std::string_view text);

// Text from elsewhere as UTF-8: a leading byte order mark is dropped, then each line that is
// valid UTF-8 is kept and every other line is read as Windows-1252.
std::string ToUtf8(std::string_view bytes);
// The line rule of ToUtf8 alone, for text read a piece at a time (each piece ends a line).
std::string LinesToUtf8(std::string_view bytes);

// Characters (code points) in UTF-8 text.
std::size_t Utf8Length(std::string_view text);
// The first count characters.
std::string Utf8Left(std::string_view text, std::size_t count);
// count characters from the 0-based character index start.
std::string Utf8Mid(std::string_view text, std::size_t start, std::size_t count);
// At most maxBytes bytes, cut back so no UTF-8 sequence is split.
std::string Utf8CutBytes(std::string_view text, std::size_t maxBytes);

}  // namespace platform::text
