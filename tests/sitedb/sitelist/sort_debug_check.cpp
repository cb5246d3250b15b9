// Sorting with the library's checked algorithms, which stop the program when the comparison
// says an element comes before itself. Kept free of containers, whose layout the checks
// change.
#define _GLIBCXX_DEBUG 1
#include <algorithm>
#include <cstddef>

#include "sitedb/sitelist/sort_keys.h"

namespace sortcheck {

void SortUnderDebugChecks(const sitedb::SortKey* keys, std::size_t* order, std::size_t n,
                          sitedb::SortKind kind, bool ascending) {
    auto before = [&](std::size_t a, std::size_t b) {
        return sitedb::CompareSortKeys(keys[a], keys[b], kind, ascending) < 0;
    };
    std::sort(order, order + n, before);
    std::stable_sort(order, order + n, before);
}

}  // namespace sortcheck
