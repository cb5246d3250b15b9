#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Kept free of containers so that a check built with the library's debug containers can use
// it too.
namespace sitedb {

// How a column's keys compare.
enum class SortKind {
    Text,       // ordinal, upper-cased key
    Submitted,  // the record's date: the most recent first
    Version,    // the larger version text first
    Number,     // whole numbers, the smaller first
};

// One row's key for one sort, computed once per sort.
struct SortKey {
    std::string Text;
    double Date = 0;
    std::int64_t Number = 0;
    // The row's caption, which outlives the key: equal keys are ordered by it, with case.
    std::string_view Name;
    // The first sixteen bytes of Text and Name as pairs of numbers (high, low) that order as
    // the texts do, so most comparisons never reach the texts, also where many names share
    // their first eight bytes (MakeKeyPrefixes). Zero in both keys: the texts decide.
    std::uint64_t TextPrefix[2] = {0, 0};
    std::uint64_t NamePrefix[2] = {0, 0};
};

// Sets the two prefixes from Text and Name.
void MakeKeyPrefixes(SortKey& key);

// -1 when a belongs before b, 1 when after, 0 when both keys and names are equal; a strict
// weak ordering in either direction.
int CompareSortKeys(const SortKey& a, const SortKey& b, SortKind kind, bool ascending);

}  // namespace sitedb
