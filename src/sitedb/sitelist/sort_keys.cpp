/*
 * Compares precomputed sort keys for the site list. MakeKeyPrefixes packs the first sixteen bytes
 * of a key's Text and Name into two big-endian numbers each. CompareSortKeys orders by the field
 * that the kind picks and breaks ties by Name, checking the prefixes before the full texts.
 * MakeKeyPrefixes must run after Text and Name are set and before any comparison, or stale
 * prefixes decide the order.
 */
#include "sitedb/sitelist/sort_keys.h"

namespace sitedb {

namespace {

template <typename T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Bytes first to last as the number's high to low bytes, a short text padded with zeros:
// numbers that differ order as the texts do.
std::uint64_t Prefix(std::string_view text, std::size_t from) {
    std::uint64_t value = 0;
    // Each of the eight steps shifts in one byte, so byte `from` ends up as the top byte and bytes
    // past the end count as zero; for "AB" from 0 the value is 0x4142000000000000.
    for (std::size_t i = from; i < from + 8; ++i) {
        value <<= 8;
        if (i < text.size())
            value |= static_cast<unsigned char>(text[i]);
    }
    return value;
}

void SetPrefix(std::uint64_t (&prefix)[2], std::string_view text) {
    prefix[0] = Prefix(text, 0);
    prefix[1] = Prefix(text, 8);
}

int Texts(std::string_view a, const std::uint64_t (&aPrefix)[2], std::string_view b,
          const std::uint64_t (&bPrefix)[2]) {
    if (aPrefix[0] != bPrefix[0])
        return aPrefix[0] < bPrefix[0] ? -1 : 1;
    if (aPrefix[1] != bPrefix[1])
        return aPrefix[1] < bPrefix[1] ? -1 : 1;
    // With equal prefixes the first sixteen bytes agree (a shorter text only padded with zeros),
    // so the full comparison decides.
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace

void MakeKeyPrefixes(SortKey& key) {
    SetPrefix(key.TextPrefix, key.Text);
    SetPrefix(key.NamePrefix, key.Name);
}

int CompareSortKeys(const SortKey& a, const SortKey& b, SortKind kind, bool ascending) {
    int result = 0;
    switch (kind) {
        case SortKind::Submitted:
            // The minus puts the later date first when ascending.
            result = -Order(a.Date, b.Date);
            break;
        case SortKind::Version:
            result = -Texts(a.Text, a.TextPrefix, b.Text, b.TextPrefix);
            break;
        case SortKind::Number:
            result = Order(a.Number, b.Number);
            break;
        case SortKind::Text:
            result = Texts(a.Text, a.TextPrefix, b.Text, b.TextPrefix);
            break;
    }
    // Clamps to -1, 0 or 1 so the name tie-break and the negation for descending keep a mirrored
    // order.
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    if (result == 0)
        result = Texts(a.Name, a.NamePrefix, b.Name, b.NamePrefix);
    return ascending ? result : -result;
}

}  // namespace sitedb
