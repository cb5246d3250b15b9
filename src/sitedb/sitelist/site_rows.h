#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sitedb/password_file.h"
#include "sitedb/site_record.h"
#include "sitedb/sitelist/columns.h"
#include "sitedb/sitelist/row_cells.h"
#include "sitedb/sitelist/site_columns.h"
#include "sitedb/sitelist/sort_keys.h"

namespace sitedb {

// One row of the Sites list: the site name as caption and one text cell per further column.
struct SiteRow {
    std::string Caption;
    RowCells Cells;
    int Record = -1;  // the site's index in the table; -1 when the row has none
    bool Checked = false;
    int Icon = 0;
    // The site's category as the product chose it, which the cells of the category are made
    // from: the record's at the rebuild ("--== Not Available ==--" for a site that takes
    // none), then cleared, taken again from the records or set in the Site Properties.
    std::string Category = {};
};

// The record's text of a field the rows show as stored (empty for the category, date and
// account cells, which the list makes itself).
std::string_view RecordCellText(const SitesR& s, CellField field);
// For each cell position the field it shows straight from the record; -1 where the row keeps
// the text or no field is shown.
std::vector<int> RecordCells(const ColumnPositions& positions, std::size_t cellCount,
                             std::span<const SiteColumn> table = SiteColumns());

// A row of the product's affiliate sites list.
struct AffSiteRow {
    std::string Site;
    std::string RegNow;
    std::string RegSoft;
    std::string ShareIt;
    std::string ESellerate;
    std::string Affiliate;
};
// The affiliate rows of one rebuild, never changed once made: the lists that show them share
// them rather than keep a copy each.
using AffSiteRows = std::shared_ptr<const std::vector<AffSiteRow>>;

// A row of the Category page's list: a shown site that takes categories.
struct CategoryRow {
    std::string Site;
    std::string Category;
};

inline constexpr const char* kAllSitesEntry = " -= ALL SITES =- ";

// Exact names, for the blacklist.
class NameSet {
  public:
    NameSet() = default;
    explicit NameSet(const std::vector<std::string>& names) : names_(names.begin(), names.end()) {}
    bool Contains(std::string_view name) const { return names_.find(name) != names_.end(); }

  private:
    // Looked up by a view: a record's name is not copied to be looked up.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> names_;
};

// What one rebuild of the lists needs besides the table.
struct RebuildInputs {
    const std::vector<int>* FilterIndex = nullptr;  // -1 hides a site; null shows every site
    const NameSet* Blacklist = nullptr;
    ColumnPositions Positions;
    std::size_t CellCount = 0;  // columns of the list minus one
    bool AutoCheck = false;
    DateFormatter FormatDate;
    // The column table the positions index, each row at the place of its field; it outlives
    // the list.
    std::span<const SiteColumn> Columns = SiteColumns();
    // Called for every record in table order as the rebuild reads it, with its new row (null
    // when it has none): what else a pass reads of the records finds them in the cache here.
    std::function<void(const SitesR&, SiteRow*)> EachRecord;
};

// The Sites list with the three lists the same rebuild fills, and the name lookups of the
// current rows (rebuilt with them, after every sort and removal).
class SiteList {
  public:
    std::vector<SiteRow> Rows;
    std::vector<CategoryRow> CategoryRows;                                     // sorted by site
    AffSiteRows AffSites = std::make_shared<const std::vector<AffSiteRow>>();  // sorted by site
    std::vector<std::string> BackLinkSites;  // " -= ALL SITES =- " first, then sorted
    ColumnPositions Positions;

    void Rebuild(const SiteTable& table, const RebuildInputs& inputs);
    // The lookups after the rows changed order or number.
    void ReindexRows();

    // The first row named exactly so / ignoring ASCII case; -1 when none.
    int RowOf(std::string_view name) const;
    int RowOfNoCase(std::string_view name) const;
    int CategoryRowOf(std::string_view name) const;

    // The record behind a row, or null when it has none (also when the table changed since).
    const SitesR* RecordOf(const SiteRow& row, const SiteTable& table) const;
    SitesR* RecordOf(const SiteRow& row, SiteTable& table) const;

    // The text of a cell: the record's field for a cell that shows one (empty when the row's
    // record is gone), else the row's own text. `record` is the row's record or null.
    std::string_view CellText(const SiteRow& row, std::size_t cell, const SitesR* record) const;
    // The same against the table of the last rebuild.
    std::string_view CellText(const SiteRow& row, std::size_t cell) const;
    // Whether the cell shows a record field.
    bool FromRecord(std::size_t cell) const {
        return cell < recordCells_.size() && recordCells_[cell] >= 0;
    }

    // The cell of a field, or nothing when no column shows it.
    std::optional<std::string_view> Cell(const SiteRow& row, CellField field) const;
    // Sets the cell of a field; false when no column shows it. The cells of the category
    // follow SetCategory.
    bool SetCell(SiteRow& row, CellField field, std::string_view text) const;
    // The row's category, and the cells made from it.
    void SetCategory(SiteRow& row, std::string_view category) const;

    void RemoveRow(int index);
    // Puts the rows in this order (each row's place before), then renews the lookups.
    void Reorder(const std::vector<std::size_t>& order);
    // Storage for the keys of a sort, kept so that a sort does not allocate a text per row;
    // read by nothing between sorts.
    std::vector<SortKey>& SortKeys() { return sortKeys_; }

    // Calls each(row's index, record) for every row whose record is in the table under the
    // row's name, in table order: a large table is read front to back, not at the rows' places.
    template <typename Each>
    void ForEachRowRecord(const SiteTable& table, Each each) const {
        for (const RecordRow& at : RowsByRecord(table.size())) {
            const SitesR& s = table[at.Record];
            if (s.SiteName == Rows[at.Row].Caption)
                each(std::size_t{at.Row}, s);
        }
    }

    // Accounts into the Login and Password cells: each account's first row by name ignoring
    // case; "-" for an empty value. Rows without an account keep their cells.
    void PlacePasswords(const std::vector<AccountRow>& accounts);
    // The rows' categories, and the cells made from them: "-" except "not available" ones /
    // from the records.
    void ClearSitesCategories();
    void RememberCats(SiteTable& table) const;
    void RefreshSitesCategories(const SiteTable& table);
    // The status cells after the product's status was cleared.
    void ClearStatusCells();

  private:
    // The table of the last rebuild; it outlives the list (the database's, whose contents are
    // replaced in place), and rows find their record in it by index and name.
    const SiteTable* table_ = nullptr;
    std::span<const SiteColumn> columns_ = SiteColumns();
    std::vector<int> recordCells_;
    // A shown cell made from the row's category.
    struct CategoryCell {
        std::size_t At;
        MakeFromCategory Make;
    };
    std::vector<CategoryCell> CategoryCells() const;
    void SetCategory(SiteRow& row, std::string_view category,
                     const std::vector<CategoryCell>& cells, std::string& own) const;
    // Each lookup is made on its first use after the rows changed: a rebuild and the sort after
    // it make none, a name lookup after them one. Slots hold a row + 1 (0 is free), probed from
    // the name's hash. The list lives on the main thread, as the const lookups that fill them.
    struct Lookup {
        bool Made = false;
        std::size_t Rows = 0;  // the rows it was made over
        std::vector<int> Slots;
    };
    const std::vector<int>& Exact() const;
    const std::vector<int>& Folded() const;
    const std::vector<int>& Categories() const;
    mutable Lookup exact_;
    mutable Lookup folded_;
    mutable Lookup categoryRows_;
    struct RecordRow {
        std::uint32_t Record;
        std::uint32_t Row;
    };
    // The rows that have a record in a table of `records`, by record, rows of one record in
    // row order.
    const std::vector<RecordRow>& RowsByRecord(std::size_t records) const;
    // Storage kept between the passes that read the records in table order.
    struct Staged {
        std::size_t At = 0;  // the name, then the category, in stagedTexts_
        std::size_t NameSize = 0;
        std::size_t CategorySize = 0;
        bool Accepts = false;
    };
    mutable std::vector<std::uint32_t> recordEnds_;
    mutable std::vector<RecordRow> byRecord_;
    std::string stagedTexts_;
    std::vector<Staged> staged_;
    std::vector<SortKey> sortKeys_;
};

}  // namespace sitedb
