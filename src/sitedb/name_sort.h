#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sitedb {

// The name's bytes from `from` on as a number whose high byte is the first, zeros past the end.
inline std::uint64_t NamePart(std::string_view name, std::size_t from) {
    std::uint64_t part = 0;
    for (std::size_t b = from; b < from + 8; ++b)
        part = part << 8 | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
    return part;
}

// A stable sort by name (ordinal, as std::string compares) whose comparisons mostly read two
// numbers kept beside the row's place (the name's first sixteen bytes), not the names spread
// over the heap; the rows are moved once, into their places.
template <typename Row, typename NameOf>
void StableSortByName(std::vector<Row>& rows, NameOf nameOf) {
    struct Key {
        std::uint64_t high;
        std::uint64_t low;
        std::uint32_t at;
    };
    std::vector<Key> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string_view name = nameOf(rows[i]);
        keys[i] = {NamePart(name, 0), NamePart(name, 8), static_cast<std::uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        const int order = std::string_view(nameOf(rows[a.at])).compare(nameOf(rows[b.at]));
        return order != 0 ? order < 0 : a.at < b.at;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const Key& k : keys)
        sorted.push_back(std::move(rows[k.at]));
    rows = std::move(sorted);
}

}  // namespace sitedb
