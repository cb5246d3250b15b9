#pragma once

#include <string>
#include <vector>

#include "sitedb/site_record.h"
#include "sitedb/sitelist/site_rows.h"
#include "sitedb/sitelist/sort_keys.h"

namespace sitedb {

// The order of the Sites list: the column sorted by and the caption last clicked.
struct SortState {
    int SortColumn = 0;
    bool SortAscending = true;
    std::string SortColumnName;
};

// How the rows compare for a clicked caption: as the column table's row it shows asks (the
// plain order for a caption of no row).
SortKind SortKindOf(const std::string& sortColumnName);
// A row's key: the cell of the sort column (the caption for column 0, empty when the row has
// no such cell) upper-cased and changed as its row's key rule asks; "Submitted" reads the
// record.
SortKey MakeSortKey(const SiteRow& row, const SitesR* record, const SortState& state);
// Sorts the rows (keys computed once) and renews the name lookups.
void SortRows(SiteList& list, const SiteTable& table, const SortState& state);

// A header click: the same column flips the direction, another one sorts ascending by it.
void ColumnClicked(SortState& state, int column, const std::string& caption);
// After the columns were rebuilt: the sort column is found again by its caption, else it is
// "Site Name" (else the first column) and the caption is forgotten.
void FindSortColumn(SortState& state, const std::vector<std::string>& captions);

}  // namespace sitedb
