/*
 * Keeps a product's bytes, kilobytes and megabytes size fields consistent and writes megabytes
 * with two significant digits. CorrectSizes parses each field to zero when it cannot, fills every
 * zero field from the others and rewrites all three. FileSizeFields builds the same three strings
 * from a byte count. ShortNumber does the formatting, and IsShortScientific recognizes the
 * exponent form it can emit.
 */
#include "product/file_sizes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/numbers.h"

namespace product {

namespace {

constexpr std::int64_t kMaxSize = std::numeric_limits<std::int64_t>::max();

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A whole number with an optional sign; 0 for anything else, an overflow included.
std::int64_t WholeOrZero(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return value;
}

double DecimalOrZero(std::string_view text) {
    const std::optional<double> value = platform::ParseFloat(platform::ToLocalDecimal(text));
    return value && std::isfinite(*value) ? *value : 0.0;
}

// A whole number of bytes from a product that may not fit: the largest size instead.
std::int64_t Truncated(double value) {
    // The negated less-than also maps NaN to the largest size, and it keeps values of 2^63 or more
    // out of the cast.
    if (!(value < static_cast<double>(kMaxSize)))
        return kMaxSize;
    return static_cast<std::int64_t>(value);
}

std::int64_t TimesKilo(std::int64_t value) {
    // Checked before multiplying so the product cannot overflow; any value above 9007199254740991
    // yields the largest size.
    return value > kMaxSize / 1024 ? kMaxSize : value * 1024;
}

}  // namespace

std::string ShortNumber(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return "0";
    // Two significant digits: "d.de±x".
    char buffer[32];
    // fabs keeps the sign out of the buffer, so its layout is fixed as digit, point, digit, 'e',
    // signed exponent; 1536 gives "1.5e+03".
    std::snprintf(buffer, sizeof buffer, "%.1e", std::fabs(value));
    const char first = buffer[0];
    const char second = buffer[2];
    const int exponent = std::atoi(buffer + 4);
    const double rounded = std::strtod(buffer, nullptr);
    std::string out = value < 0 ? "-" : "";
    // Rounded values below 100 take the fixed form: 15.36 gives "15", 2.0 gives "2" and 0.0123
    // gives "0.012". Others take the exponent form, as 1536 gives "1.5E+03" and 0.000001 gives
    // "1E-06".
    if (exponent + 1 <= 2 && rounded >= 0.00001) {
        if (exponent >= 1) {
            out += first;
            out += second;
        } else if (exponent == 0) {
            out += first;
            if (second != '0')
                out.append(".").push_back(second);
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += first;
            if (second != '0')
                out += second;
        }
        return out;
    }
    out += first;
    if (second != '0')
        out.append(".").push_back(second);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + tail;
}

// Accepts digits, an optional point with digits, E or e, a required sign and digits, and nothing
// else; "1.5E+03" passes, while "15" and "1.5E3" do not.
bool IsShortScientific(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > start;
    };
    if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i >= text.size() || (text[i] != 'E' && text[i] != 'e'))
        return false;
    ++i;
    if (i >= text.size() || (text[i] != '+' && text[i] != '-'))
        return false;
    ++i;
    return digits() && i == text.size();
}

SizeFields FileSizeFields(std::int64_t bytes) {
    // Kilobytes are truncated by integer division; 1572864 bytes gives "1572864", "1536" and
    // "1.5".
    return {std::to_string(bytes), std::to_string(bytes / 1024),
            ShortNumber(static_cast<double>(bytes) / 1024 / 1024)};
}

void CorrectSizes(ProductRecord& record) {
    std::int64_t bytes = WholeOrZero(record.File_Size_Bytes);
    std::int64_t kb = WholeOrZero(record.File_Size_K);
    double mb = DecimalOrZero(record.File_Size_MB);
    // Sources are tried in the order bytes, kilobytes, megabytes, and bytes derived here feed
    // kilobytes: a megabytes value of "2" alone gives 2097152 bytes and 2048 KB. Negative numbers
    // are neither filled nor used as sources.
    if (bytes > 0 || kb > 0 || mb > 0) {
        if (bytes == 0) {
            if (kb >= 1)
                bytes = TimesKilo(kb);
            else if (mb > 0)
                bytes = Truncated(mb * 1024 * 1024);
        }
        if (kb == 0) {
            if (bytes >= 1)
                kb = bytes / 1024;
            else if (mb > 0)
                kb = Truncated(mb * 1024);
        }
        if (mb == 0) {
            if (bytes > 0)
                mb = static_cast<double>(bytes) / 1024 / 1024;
            else if (kb > 0)
                mb = static_cast<double>(kb) / 1024;
        }
    }
    // All three fields are rewritten even when nothing was filled, so text that does not parse
    // becomes "0" and the megabytes text passes through ShortNumber.
    record.File_Size_Bytes = std::to_string(bytes);
    record.File_Size_K = std::to_string(kb);
    record.File_Size_MB = ShortNumber(mb);
}

}  // namespace product
