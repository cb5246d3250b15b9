#include "sitedb/sitelist/site_sort.h"

#include <algorithm>
#include <numeric>

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/text_helpers.h"
#include "sitedb/sitelist/site_rows.h"

namespace sitedb {

namespace {

constexpr const char* kLast = "ZZZZZ";

// The row whose order the clicked caption asks for; no caption clicked yet: the plain order.
const SiteColumn* SortColumnOf(const SortState& state) {
    return state.SortColumnName.empty() ? nullptr : MatchColumn(state.SortColumnName);
}

}  // namespace

SortKind SortKindOf(const std::string& name) {
    const SiteColumn* column = MatchColumn(name);
    return column ? column->Sort : SortKind::Text;
}

namespace {

// Writes the row's key over `key`, whose text keeps its storage; `cell` is the text of the
// sorted column.
void FillSortKey(SortKey& key, const SiteRow& row, std::string_view cell, const SitesR* record,
                 const SortState& state, SortKind kind, SortKeyRule rule) {
    key.Text.clear();
    key.Date = 0;
    key.Number = 0;
    key.Name = row.Caption;
    if (kind == SortKind::Submitted) {
        // From the record, not the cell; a row without a record ranks as never submitted.
        if (record) {
            if (const auto date = ReadSubmittedDate(record->Submitted))
                key.Date = *date;
        }
        return;
    }
    const int column = state.SortColumn;
    if (column == 0)
        key.Text.assign(row.Caption);
    else if (column > 0)
        key.Text.assign(cell);
    std::string& t = key.Text;
    for (char& c : t)
        c = platform::AsciiUpper(c);
    if (kind == SortKind::Number) {
        key.Number = platform::ExtractInteger(t.empty() ? "-1" : t);
        return;
    }
    switch (rule) {
        case SortKeyRule::Plain:
            break;
        case SortKeyRule::EmptyLast:
            if (t.empty())
                t = kLast;
            break;
        case SortKeyRule::NoThenEmptyLast:
            if (t.empty())
                t = kLast;
            else if (t == "NO")
                t = "ZZZZ";
            break;
        case SortKeyRule::NotAvailableLast:
            if (t == "N/A")
                t = kLast;
            break;
        case SortKeyRule::DashLast:
            if (t == "-")
                t = kLast;
            break;
    }
}

}  // namespace

SortKey MakeSortKey(const SiteRow& row, const SitesR* record, const SortState& state) {
    // A row's own text, else the record's field its column's caption alone shows.
    const SiteColumn* sorted = SortColumnOf(state);
    std::string_view cell;
    const int column = state.SortColumn;
    if (column > 0) {
        const auto at = static_cast<std::size_t>(column - 1);
        if (at < row.Cells.size())
            cell = row.Cells[at];
        if (cell.empty() && sorted && sorted->FromRecord && record)
            cell = RecordCellText(*record, sorted->Field);
    }
    SortKey key;
    FillSortKey(key, row, cell, record, state, sorted ? sorted->Sort : SortKind::Text,
                sorted ? sorted->Key : SortKeyRule::Plain);
    return key;
}

namespace {

// A row's place with its key's text prefix beside it: a text order sorts these, most
// comparisons reading only the entries, and the keys decide between equal prefixes.
struct PrefixEntry {
    std::uint64_t High;
    std::uint64_t Low;
    std::size_t At;
};

// Sorts the row places as the keys' comparison does, equal keys in their former order.
std::vector<std::size_t> OrderOf(const std::vector<SortKey>& keys, SortKind kind, bool ascending) {
    std::vector<std::size_t> order(keys.size());
    if (kind != SortKind::Text && kind != SortKind::Version) {
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return CompareSortKeys(keys[a], keys[b], kind, ascending) < 0;
        });
        return order;
    }
    std::vector<PrefixEntry> entries(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        entries[i] = {keys[i].TextPrefix[0], keys[i].TextPrefix[1], i};
    // A larger version comes first; either order turns round when descending.
    const bool reversed = (kind == SortKind::Version) == ascending;
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const PrefixEntry& a, const PrefixEntry& b) {
                         if (a.High != b.High)
                             return (a.High < b.High) != reversed;
                         if (a.Low != b.Low)
                             return (a.Low < b.Low) != reversed;
                         return CompareSortKeys(keys[a.At], keys[b.At], kind, ascending) < 0;
                     });
    for (std::size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].At;
    return order;
}

}  // namespace

void SortRows(SiteList& list, const SiteTable& table, const SortState& state) {
    // The keys of the last sort are written over: their texts keep their storage.
    std::vector<SortKey>& keys = list.SortKeys();
    keys.resize(list.Rows.size());
    // Only the "Submitted" order reads the records.
    const SiteColumn* sorted = SortColumnOf(state);
    const SortKind kind = sorted ? sorted->Sort : SortKind::Text;
    const SortKeyRule rule = sorted ? sorted->Key : SortKeyRule::Plain;
    const bool byRecord = kind == SortKind::Submitted;
    const int column = state.SortColumn;
    const std::size_t cell = column > 0 ? static_cast<std::size_t>(column - 1) : 0;
    // A column shown from the records finds each row's record in table order first.
    std::vector<const SitesR*> records;
    if (column > 0 && !byRecord && list.FromRecord(cell)) {
        records.assign(list.Rows.size(), nullptr);
        list.ForEachRowRecord(table,
                              [&records](std::size_t row, const SitesR& s) { records[row] = &s; });
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const SiteRow& row = list.Rows[i];
        const std::string_view text =
            column <= 0 ? std::string_view()
            : records.empty()
                ? (cell < row.Cells.size() && !list.FromRecord(cell) ? row.Cells[cell]
                                                                     : std::string_view())
                : list.CellText(row, cell, records[i]);
        FillSortKey(keys[i], row, text, nullptr, state, kind, rule);
        MakeKeyPrefixes(keys[i]);
    }
    if (byRecord) {
        // The dates in table order: at the rows' places each record would cost a cache miss.
        list.ForEachRowRecord(table, [&keys](std::size_t row, const SitesR& s) {
            if (const auto date = ReadSubmittedDate(s.Submitted))
                keys[row].Date = *date;
        });
    }
    list.Reorder(OrderOf(keys, kind, state.SortAscending));
}

void ColumnClicked(SortState& state, int column, const std::string& caption) {
    state.SortColumnName.clear();
    if (column == state.SortColumn) {
        state.SortAscending = !state.SortAscending;
    } else {
        state.SortColumn = column;
        state.SortAscending = true;
    }
    state.SortColumnName = caption;
}

void FindSortColumn(SortState& state, const std::vector<std::string>& captions) {
    if (!state.SortColumnName.empty()) {
        const auto it = std::find(captions.begin(), captions.end(), state.SortColumnName);
        if (it != captions.end()) {
            state.SortColumn = static_cast<int>(it - captions.begin());
            return;
        }
    }
    state.SortColumnName.clear();
    const auto it = std::find(captions.begin(), captions.end(), kSiteNameCaption);
    state.SortColumn = it != captions.end() ? static_cast<int>(it - captions.begin()) : 0;
}

}  // namespace sitedb
