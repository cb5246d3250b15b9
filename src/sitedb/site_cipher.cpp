/*
 * Holds the hexadecimal helpers and the chained cipher of site blocks. Each plain byte is the
 * stored byte XOR a cycling key byte, minus the previous stored byte, wrapping modulo 255.
 * SplitSiteLines deciphers when asked, splits the text into lines and converts each line to UTF-8.
 */
#include "sitedb/site_cipher.h"

#include "platform/text/encoding.h"

namespace sitedb {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // A character that is not a hex digit counts as zero.
    return 0;
}

}  // namespace

std::string HexEncode(std::string_view text) {
    std::string hex;
    hex.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        hex.push_back(kHexDigits[b >> 4]);
        hex.push_back(kHexDigits[b & 0x0F]);
    }
    return hex;
}

int CharCodeSum(std::string_view text) {
    int sum = 0;
    for (const char ch : text)
        sum += static_cast<unsigned char>(ch);
    return sum;
}

std::string IntToHexText(long long value) {
    const bool negative = value < 0;
    // Subtracting in unsigned arithmetic avoids overflow on the most negative value.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    std::string digits;
    do {
        // Digits are prepended, so 255 gives "FF" and -26 gives "-1A".
        digits.insert(digits.begin(), kHexDigits[magnitude & 0x0F]);
        magnitude >>= 4;
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
}

std::string DecipherSiteBytes(std::string_view stored, std::string_view key,
                              std::string_view defaultKey) {
    if (stored.size() < 2)
        return {};
    const std::size_t length = key.size();  // the key as passed: 0 when it is empty
    const std::string_view used = key.empty() ? defaultKey : key;
    std::string out;
    out.reserve(stored.size() - 1);
    int previous = static_cast<unsigned char>(stored[0]);
    std::size_t k = 0;
    for (std::size_t i = 1; i < stored.size(); ++i) {
        const int c = static_cast<unsigned char>(stored[i]);
        // With the key "ab", k runs 1, 2, 1, 2. With an empty key, length is 0, so k stays 1 and
        // only used[0] is read.
        k = k < length ? k + 1 : 1;
        // When the key in use is too short, including an empty default, the key byte is zero.
        const int keyByte = used.size() >= k ? static_cast<unsigned char>(used[k - 1]) : 0;
        const int x = c ^ keyByte;
        // Example: previous 0x10 and x 0x30 give 0x20. If x equals previous, the result is 255,
        // since the wrap is modulo 255, not 256.
        const int plain = x > previous ? x - previous : x + 255 - previous;
        out.push_back(static_cast<char>(plain));
        // The chain continues from the stored byte, not from x.
        previous = c;
    }
    return out;
}

std::string DecipherSiteText(std::string_view hex, std::string_view key,
                             std::string_view defaultKey) {
    std::string stored;
    stored.reserve(hex.size() / 2);
    // An odd final digit is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        stored.push_back(static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1])));
    }
    return DecipherSiteBytes(stored, key, defaultKey);
}

platform::Lines SplitSiteLines(std::string_view block, bool decipher, std::string_view key,
                               std::string_view defaultKey) {
    platform::Lines lines = decipher
                                ? platform::SplitLines(DecipherSiteBytes(block, key, defaultKey))
                                : platform::SplitLines(block);
    for (std::string& line : lines) {
        // Each line is checked separately, so one block may hold both UTF-8 lines and Windows-1252
        // lines.
        if (!platform::text::IsValidUtf8(line))
            line = platform::text::Cp1252ToUtf8(line);
    }
    return lines;
}

}  // namespace sitedb
