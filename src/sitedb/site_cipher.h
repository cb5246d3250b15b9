#pragma once

#include <string>
#include <string_view>

#include "platform/files/tag_line_file.h"

namespace sitedb {

// Each byte as two upper-case hexadecimal digits, in order.
std::string HexEncode(std::string_view text);
// The sum of the byte values of the text.
int CharCodeSum(std::string_view text);
// Upper-case hexadecimal digits without leading zeros ("0" for zero); negative values get "-".
std::string IntToHexText(long long value);

// The program's cipher for site texts. `hex` is pairs of hexadecimal digits, one per stored
// byte; the first pair only seeds the chain, so the output is one byte shorter. An empty key
// reads with the first character of `defaultKey` throughout.
std::string DecipherSiteText(std::string_view hex, std::string_view key,
                             std::string_view defaultKey);
// The same on the stored bytes themselves, without the hex round trip.
std::string DecipherSiteBytes(std::string_view stored, std::string_view key,
                              std::string_view defaultKey);

// A site block as lines: deciphered first when `decipher` is set, then split at CR LF, each
// line made UTF-8 (a line that is not valid UTF-8 is read as Windows-1252).
platform::Lines SplitSiteLines(std::string_view block, bool decipher, std::string_view key,
                               std::string_view defaultKey);

}  // namespace sitedb
