#include "sitedb/sitelist/sort_keys.h"

namespace sitedb {

namespace {

template <typename T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int CompareSortKeys(const SortKey& a, const SortKey& b, SortKind kind, bool ascending) {
    int result = 0;
    switch (kind) {
        case SortKind::Submitted:
            result = -Order(a.Date, b.Date);
            break;
        case SortKind::Version:
            result = -a.Text.compare(b.Text);
            break;
        case SortKind::Number:
            result = Order(a.Number, b.Number);
            break;
        case SortKind::Text:
            result = a.Text.compare(b.Text);
            break;
    }
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    if (result == 0)
        result = Order(a.Name, b.Name);
    return ascending ? result : -result;
}

}  // namespace sitedb
