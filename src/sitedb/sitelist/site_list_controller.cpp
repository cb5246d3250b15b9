/*
 * Turns the site table into the Sites page's rows and keeps them in step with the filter,
 * blacklist, column layout, fast categories and account list. Loading runs LoadColumnLayout,
 * LoadFilter and LoadFastCats. RefreshSites then filters the table, rebuilds the rows and judges
 * icons in one pass, and sorts the result. Each dialog's OK saves its setting first, then
 * rebuilds, places the passwords and reruns the icon rules. The accounts, product, blacklist and
 * password flag are held as pointers into shared state, and each falls back to an object the
 * controller owns. HoldRefreshes lets callers merge several refresh requests into one rebuild.
 */
#include "sitedb/sitelist/site_list_controller.h"

#include <algorithm>
#include <unordered_set>

#include "platform/files/app_folder.h"
#include "platform/files/tag_line_file.h"

namespace sitedb {

// Every row whose Site equals the name exactly is changed, not only the first; when no row
// matches, nothing is added.
void SiteAccountsList::SetSiteAccount(const std::string& site, const std::string& login,
                                      const std::string& password) {
    for (AccountRow& row : accounts_.Rows) {
        if (row.Site == site) {
            row.Login = login;
            row.Password = password;
        }
    }
}

SiteListController::SiteListController(SiteDatabase& database, std::filesystem::path appFolder)
    : database_(database), appFolder_(std::move(appFolder)) {}

// Passing null puts back the controller's own empty list, so accounts_ never needs a null check.
void SiteListController::SetAccounts(IAccountList* accounts) {
    accounts_ = accounts ? accounts : &defaultAccounts_;
}

// Passing null puts back the empty product side, whose selected fast category starts as "none".
void SiteListController::SetProduct(IProductSide* product) {
    product_ = product ? product : &noProduct_;
}

const std::vector<std::string>& SiteListController::Blacklist() const {
    return *blacklist_;
}

// With no options callback set, AutoCheck and HideUnsuitable both read false.
SiteListOptions SiteListController::Options() const {
    return options_ ? options_() : SiteListOptions{};
}

// A new archive object is made on each call, from the database's configured folder rather than
// appFolder_.
FastCategoryArchive SiteListController::Archive() const {
    return FastCategoryArchive(database_.Config().AppFolder / "Sites" / "fastcats.dat");
}

void SiteListController::RowsUpdated() {
    if (display_)
        display_->RowsUpdated();
}

// When the layout loads with no columns, SaveColumns writes the file and it is loaded once more
// before the captions are built.
std::vector<std::string> SiteListController::LoadColumnLayout() {
    sitedb::LoadColumns(appFolder_, Columns);
    if (Columns.empty()) {
        SaveColumns();
        sitedb::LoadColumns(appFolder_, Columns);
    }
    RefreshColumns();
    return Captions;
}

void SiteListController::LoadFilter(platform::DateTime now) {
    // A first start reads the filter shipped with the program, which shows every site.
    sitedb::LoadFilter(platform::FindShippedFile(appFolder_, "filter.ini"), Filter, now);
}

// The combo entries are read from the archive only while empty, so later calls reuse them; the
// tree is rebuilt on every call.
void SiteListController::LoadFastCats() {
    if (FastCategories.empty()) {
        FastCategories = FastCategoryComboEntries(Archive().Categories());
    }
    CategoryTree = BuildCategoryTree(FastCategories);
    if (display_)
        display_->FastCategoriesChanged();
}

void SiteListController::SaveColumns() {
    sitedb::SaveColumns(appFolder_, Columns);
}

// The rows are cleared because their cells follow the old columns; RequestIndexes and RefreshSites
// must follow to fill them again.
void SiteListController::RefreshColumns() {
    Captions = sitedb::RefreshColumns(Columns);
    FindSortColumn(Sort, Captions);
    List.Rows.clear();
    List.ReindexRows();
    if (display_)
        display_->ColumnsChanged();
}

void SiteListController::RequestIndexes() {
    Positions = sitedb::RequestIndexes(Captions);
}

// However many RefreshSites calls arrive while held, releasing runs a single rebuild, and only if
// at least one was noted.
void SiteListController::HoldRefreshes(bool hold) {
    held_ = hold;
    if (!held_ && refreshDue_)
        RefreshSites();
}

// Order: filter the sites, rebuild the rows while judging icons, finish the counters, sort, then
// notify the display.
void SiteListController::RefreshSites() {
    if (held_) {
        refreshDue_ = true;
        return;
    }
    refreshDue_ = false;
    const SiteTable& table = database_.Table();
    {
        // The account names are gone before the rows are made.
        std::unordered_set<std::string> accountSites;
        accountSites.reserve(accounts_->AccountRows().size());
        for (const AccountRow& row : accounts_->AccountRows())
            accountSites.insert(row.Site);
        FilterInputs inputs;
        inputs.ProgramVersion = product_->Suitability().ProgramVersion;
        inputs.AccountSites = &accountSites;
        // inputs.AccountSites points at the local set, so the filter has to finish inside this
        // block, before the set is destroyed.
        SiteFilterIndex = UseFilter(table, Filter, inputs);
    }

    const NameSet blacklist(*blacklist_);
    RebuildInputs rebuild;
    rebuild.FilterIndex = &SiteFilterIndex;
    rebuild.Blacklist = &blacklist;
    rebuild.Positions = Positions;
    // The first caption names the row itself, so there is one cell fewer than captions (5 captions
    // give 4 cells); an empty caption list gives 0 rather than wrapping the unsigned size.
    rebuild.CellCount = Captions.empty() ? 0 : Captions.size() - 1;
    rebuild.AutoCheck = Options().AutoCheck;
    rebuild.FormatDate = format_;
    // The icons are judged and the records counted as the rebuild reads each record, not in
    // a pass of their own over a large table that no longer fits in the cache.
    context_.Product = product_->Suitability();
    IconPass icons(product_->ExcludedSites(), context_);
    // The callback runs for every record; row is null when the record got no row, and such a
    // record is still counted.
    rebuild.EachRecord = [&icons](const SitesR& s, SiteRow* row) {
        if (row)
            icons.Judge(*row, &s);
        icons.Count(s);
    };
    List.Rebuild(table, rebuild);
    // Finish may drop unsuitable rows when HideUnsuitable is set, so sorting comes after it.
    Counters = icons.Finish(List, table, Options().HideUnsuitable);
    SortRows(List, table, Sort);
    if (display_) {
        display_->RowsChanged();
        display_->SideListsChanged();
        display_->CountersChanged();
    }
}

void SiteListController::ClearStatusCells() {
    List.ClearStatusCells();
    RowsUpdated();
}

// The flag is cleared before placing, so the other pages that share it also see the work as done.
void SiteListController::PlacePasswordstoSites() {
    if (!PasswordsToPlace())
        return;
    PasswordsToPlace() = false;
    List.PlacePasswords(accounts_->AccountRows());
    RowsUpdated();
}

void SiteListController::ProcessIcons() {
    context_.Product = product_->Suitability();
    // HideUnsuitable can remove rows, so a changed row count is reported as RowsChanged and an
    // unchanged one as RowsUpdated.
    const std::size_t before = List.Rows.size();
    Counters = sitedb::ProcessIcons(List, database_.Table(), product_->ExcludedSites(), context_,
                                    Options().HideUnsuitable);
    if (display_) {
        if (List.Rows.size() != before)
            display_->RowsChanged();
        else
            display_->RowsUpdated();
        display_->CountersChanged();
    }
}

void SiteListController::SelectAll() {
    for (SiteRow& row : List.Rows)
        row.Checked = true;
    // ProcessIcons runs after the ticks so the rules can untick unsuitable rows; DeselectAll has
    // nothing for the rules to undo.
    ProcessIcons();
}

void SiteListController::DeselectAll() {
    for (SiteRow& row : List.Rows)
        row.Checked = false;
    RowsUpdated();
}

void SiteListController::SetChecked(int row, bool checked) {
    // An out-of-range row is ignored. This call sends no display notice; callers such as Retick
    // follow it with ProcessIcons.
    if (row < 0 || static_cast<std::size_t>(row) >= List.Rows.size())
        return;
    SiteRow& r = List.Rows[static_cast<std::size_t>(row)];
    // A row whose site is gone cannot be chosen for a run.
    r.Checked = checked && List.RecordOf(r, database_.Table()) != nullptr;
}

std::vector<std::string> SiteListController::TickedSiteNames() const {
    std::vector<std::string> names;
    for (const SiteRow& row : List.Rows) {
        // A ticked row whose record is gone is left out.
        if (row.Checked && List.RecordOf(row, database_.Table()))
            names.push_back(row.Caption);
    }
    return names;
}

void SiteListController::Retick(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const int r = List.RowOf(name);
        // Names with no row are skipped. The rules run once, after all the ticks.
        if (r >= 0)
            SetChecked(r, true);
    }
    ProcessIcons();
}

void SiteListController::SitesColumnClick(int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= Captions.size())
        return;
    ColumnClicked(Sort, column, Captions[static_cast<std::size_t>(column)]);
    SortRows(List, database_.Table(), Sort);
    if (display_)
        display_->RowsChanged();
}

void SiteListController::StoreColumnWidths(const std::vector<int>& widths) {
    if (Columns.empty())
        return;
    // With no layout loaded the widths are dropped, which keeps an empty layout from being saved.
    sitedb::StoreColumnWidths(Columns, widths);
    SaveColumns();
}

void SiteListController::ApplyColumnEditor(const std::vector<ColumnEditorEntry>& entries) {
    // Each step needs the one before it: the new captions give the positions, which the rebuild
    // reads; the rebuild replaces the cells, so the passwords are placed again.
    Columns = ColumnsFromEditor(Columns, entries);
    SaveColumns();
    RefreshColumns();
    RequestIndexes();
    RefreshSites();
    PasswordsToPlace() = true;
    PlacePasswordstoSites();
    ProcessIcons();
}

void SiteListController::ApplyFilter(const FilterR& filter) {
    Filter = filter;
    // SavefILTER may raise IoError; if it does, Filter already holds the new value but the rows
    // are not rebuilt.
    SavefILTER(appFolder_, Filter);
    RefreshSites();
    PasswordsToPlace() = true;
    PlacePasswordstoSites();
    ProcessIcons();
}

void SiteListController::ApplyBlacklist(const std::vector<std::string>& names) {
    *blacklist_ = names;
    if (saveSettings_)
        saveSettings_();
    RefreshSites();
    PasswordsToPlace() = true;
    PlacePasswordstoSites();
}

// For -1 or any out-of-range row, nothing is blacklisted, but the settings are still saved.
void SiteListController::BlacklistRow(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < List.Rows.size()) {
        blacklist_->push_back(List.Rows[static_cast<std::size_t>(row)].Caption);
        List.RemoveRow(row);
        if (display_)
            display_->RowsChanged();
    }
    if (saveSettings_)
        saveSettings_();
}

void SiteListController::Cats2Change(const std::string& entry) {
    if (entry.empty())
        return;
    // An entry containing "do not use", in any case, leaves the categories and icons alone, but is
    // still recorded as the selection.
    const bool none = platform::ContainsNoCase(entry, "do not use");
    if (!none) {
        // Categories are cleared even when the archive has no member for the entry.
        List.ClearSitesCategories();
        if (const auto lines = Archive().Member(entry + ".fct")) {
            const FastCategoryFile file = ParseFastCategoryFile(*lines);
            for (const auto& [site, category] : file.Pairs) {
                // Pairs whose category contains "not avail" and sites missing from the database
                // are skipped.
                if (platform::ContainsNoCase(category, "not avail"))
                    continue;
                const int index = database_.FindDBIndex(site);
                if (index >= 0)
                    database_.Site(index).Category = category;
            }
            // The platform categories follow the fast category being applied.
            CorrectFastCats(database_, entry, product_->Suitability().OSText);
            // The excluded sites are replaced only when the member file exists.
            product_->ExcludedSites() = file.Excluded;
        }
        List.RefreshSitesCategories(database_.Table());
        RowsUpdated();
    }
    product_->SetSelectedFastCategory(
        !FastCategories.empty() && entry == FastCategories.front() ? "none" : entry);
    if (!none)
        ProcessIcons();
}

std::vector<int> SiteListController::SelectFastCat(const std::string& path) {
    std::vector<int> node = FindCategoryNode(CategoryTree, path);
    // A path not found in the tree selects the first root, but the path itself is still stored as
    // the selection.
    if (node.empty())
        node = {0};
    product_->SetSelectedFastCategory(path);
    return node;
}

void SiteListController::CatsListClick(const std::string& path) {
    product_->MarkModified();
    // Rows are cleared first, so a row whose site takes no categories shows empty afterwards.
    for (CategoryRow& row : List.CategoryRows)
        row.Category.clear();
    // A path containing "Fast Categ", in any case, also empties the excluded sites; an empty path
    // only stores "none".
    if (platform::ContainsNoCase(path, "Fast Categ")) {
        product_->ExcludedSites().clear();
        product_->SetSelectedFastCategory("none");
    } else if (!path.empty()) {
        product_->SetSelectedFastCategory(path);
    } else {
        product_->SetSelectedFastCategory("none");
    }
    const std::string selected = product_->SelectedFastCategory();
    if (selected != "none") {
        if (const auto lines = Archive().Member(selected + ".fct")) {
            for (const auto& [site, category] : ParseFastCategoryFile(*lines).Pairs) {
                const int index = database_.FindDBIndex(site);
                // Unlike Cats2Change, only sites that accept categories take a value from the
                // file.
                if (index >= 0 && database_.Site(index).AcceptsCategories)
                    database_.Site(index).Category = category;
            }
        }
    }
    // This runs even when the selection is "none".
    CorrectFastCats(database_, selected, product_->Suitability().OSText);
    for (const SitesR& s : database_.Table()) {
        if (!s.AcceptsCategories)
            continue;
        const int r = List.CategoryRowOf(s.SiteName);
        if (r >= 0)
            List.CategoryRows[static_cast<std::size_t>(r)].Category = s.Category;
    }
    if (display_)
        display_->SideListsChanged();
}

void SiteListController::RememberCats() {
    List.RememberCats(database_.Table());
}

SiteProperties SiteListController::PropertiesOfRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= List.Rows.size())
        return {};
    const SiteRow& r = List.Rows[static_cast<std::size_t>(row)];
    const SitesR* s = List.RecordOf(r, database_.Table());
    // A row whose record is gone gets properties built from its caption alone, with no category
    // block.
    if (!s) {
        SitesR gone;
        gone.SiteName = r.Caption;
        return PropertiesOf(gone, accounts_->AccountRows(), {});
    }
    platform::Lines cat;
    if (s->AcceptsCategories) {
        // The site is loaded before its "cat" block is read with the site data key.
        database_.LoadCurrentSite(s->SiteName);
        cat = database_.GetSiteBlock(SiteBlockName(s->SiteName, "cat"), database_.SiteDataKey());
    }
    return PropertiesOf(*s, accounts_->AccountRows(), cat);
}

void SiteListController::ApplyProperties(int row, const std::string& category,
                                         const std::string& login, const std::string& password) {
    if (row < 0 || static_cast<std::size_t>(row) >= List.Rows.size())
        return;
    SiteRow& r = List.Rows[static_cast<std::size_t>(row)];
    // An empty category leaves both the record and the row's category as they were.
    if (!category.empty()) {
        if (SitesR* s = List.RecordOf(r, database_.Table()))
            s->Category = category;
        List.SetCategory(r, category);
    }
    List.SetCell(r, CellField::Login, login);
    List.SetCell(r, CellField::Password, password);
    // The login and password always reach the row cells and every account row captioned with the
    // site.
    accounts_->SetSiteAccount(r.Caption, login, password);
    product_->MarkModified();
    RowsUpdated();
}

std::vector<std::string> SiteListController::SitesWithoutCategory() const {
    std::vector<std::string> names;
    for (const SiteRow& row : List.Rows) {
        if (!row.Checked)
            continue;
        const SitesR* s = List.RecordOf(row, database_.Table());
        // A category of "-" counts as none.
        if (s && s->AcceptsCategories && (s->Category.empty() || s->Category == "-"))
            names.push_back(row.Caption);
    }
    return names;
}

}  // namespace sitedb
