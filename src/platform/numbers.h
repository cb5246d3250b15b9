#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace platform {

std::string DotsToCommas(std::string_view text);
std::string CommasToDots(std::string_view text);
// The local decimal separator is always "." here, so "," becomes ".".
std::string ToLocalDecimal(std::string_view text);
// A number text written back in its shortest general form with "."; either separator is
// accepted; a text that is no number comes back unchanged.
std::string NormalizeFloatText(std::string_view text);

// A whole number written in decimal: optional leading blanks, an optional sign, digits.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);

// Locale-free number parsing: optional blanks and sign, "." as the separator.
std::optional<double> ParseFloat(std::string_view text);
// Shortest general form (15 significant digits), "." as the separator.
std::string FormatFloat(double value);

// "12-Aug-2005" (English or Russian month abbreviations, or a month number) as a date-time
// value at midnight. Raises ConversionError when the parts do not form a valid date.
DateTime ParseTextDate(std::string_view text);

// Progress texts that are kept nowhere.
inline void DebugLog(std::string_view) {}

}  // namespace platform
