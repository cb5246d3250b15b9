#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "sitedb/password_file.h"
#include "sitedb/site_database.h"
#include "sitedb/site_view.h"
#include "sitedb/sitelist/columns.h"
#include "sitedb/sitelist/fast_categories.h"
#include "sitedb/sitelist/site_filter.h"
#include "sitedb/sitelist/site_properties.h"
#include "sitedb/sitelist/site_rows.h"
#include "sitedb/sitelist/site_sort.h"
#include "sitedb/sitelist/suitability.h"

namespace sitedb {

// The Accounts list as the Sites page reads and changes it; the Accounts page owns the rows.
class IAccountList {
  public:
    virtual ~IAccountList() = default;
    virtual const std::vector<AccountRow>& AccountRows() const = 0;
    // Every row captioned with the site takes the login and password.
    virtual void SetSiteAccount(const std::string& site, const std::string& login,
                                const std::string& password) = 0;
};

// The accounts of the open product as they are held in memory.
class SiteAccountsList : public IAccountList {
  public:
    explicit SiteAccountsList(SiteAccounts& accounts) : accounts_(accounts) {}
    const std::vector<AccountRow>& AccountRows() const override { return accounts_.Rows; }
    void SetSiteAccount(const std::string& site, const std::string& login,
                        const std::string& password) override;

  private:
    SiteAccounts& accounts_;
};

// What the Sites and Category pages read and change of the open product; the program fills it
// from the product editor.
class IProductSide {
  public:
    virtual ~IProductSide() = default;
    // The editor's values as they stand (the product's type and OS values follow them).
    virtual ProductSuitability Suitability() = 0;
    virtual std::string SelectedFastCategory() const = 0;
    virtual void SetSelectedFastCategory(const std::string& path) = 0;
    virtual std::vector<std::string>& ExcludedSites() = 0;
    virtual void MarkModified() = 0;
    // "PAD File Specific Category:" and "PAD File Categories:".
    virtual std::string PadSpecificCategory() = 0;
    virtual std::string PadCategories() = 0;
};

// No product open: an empty editor.
class NoProductSide : public IProductSide {
  public:
    ProductSuitability Suitability() override { return {}; }
    std::string SelectedFastCategory() const override { return selected_; }
    void SetSelectedFastCategory(const std::string& path) override { selected_ = path; }
    std::vector<std::string>& ExcludedSites() override { return excluded_; }
    void MarkModified() override {}
    std::string PadSpecificCategory() override { return {}; }
    std::string PadCategories() override { return {}; }

  private:
    std::string selected_ = "none";
    std::vector<std::string> excluded_;
};

// What the page shows of the controller's state; every call comes after the change.
class ISiteListDisplay {
  public:
    virtual ~ISiteListDisplay() = default;
    virtual void ColumnsChanged() = 0;  // the captions and widths
    virtual void RowsChanged() = 0;     // rows replaced, removed or reordered
    virtual void RowsUpdated() = 0;     // cells, ticks or icons changed in place
    virtual void CountersChanged() = 0;
    virtual void SideListsChanged() = 0;  // the category, affiliate and back-link lists
    virtual void FastCategoriesChanged() {}
};

struct SiteListOptions {
    bool AutoCheck = false;
    bool HideUnsuitable = false;
};

// The Sites page without its widgets: the column layout, the filter, the rows with their
// order, icons, ticks and counters, the fast categories and the blacklist. The site database
// calls it as its view.
class SiteListController : public ISitesView {
  public:
    SiteListController(SiteDatabase& database, std::filesystem::path appFolder);

    void SetAccounts(IAccountList* accounts);
    void SetProduct(IProductSide* product);
    void SetDisplay(ISiteListDisplay* display) { display_ = display; }
    void SetBlacklist(std::vector<std::string>* blacklist) { blacklist_ = blacklist; }
    // Writes the settings with the blacklist (SaveINI).
    void SetSaveSettings(std::function<void()> save) { saveSettings_ = std::move(save); }
    void SetOptions(std::function<SiteListOptions()> options) { options_ = std::move(options); }
    void SetToday(platform::DateTime today) { context_.Today = today; }
    platform::DateTime Today() const { return context_.Today; }
    void SetDateFormatter(DateFormatter format) { format_ = std::move(format); }

    SiteDatabase& Database() { return database_; }
    IProductSide& Product() { return *product_; }
    IAccountList& Accounts() { return *accounts_; }
    const std::vector<std::string>& Blacklist() const;

    // The loading sequence's steps.
    std::vector<std::string> LoadColumnLayout();
    void LoadFilter(platform::DateTime now);
    void LoadFastCats();

    // ISitesView
    void RequestIndexes() override;
    void RefreshSites() override;
    void ClearStatusCells() override;
    // While held, RefreshSites only notes that the lists are due; the release rebuilds them
    // once when they are.
    void HoldRefreshes(bool hold);

    void SaveColumns();
    void RefreshColumns();
    void PlacePasswordstoSites();
    void ProcessIcons();

    void SelectAll();  // then the rules untick the unsuitable rows
    void DeselectAll();
    void SetChecked(int row, bool checked);
    std::vector<std::string> TickedSiteNames() const;
    // The remembered rows ticked again, then the rules.
    void Retick(const std::vector<std::string>& names);

    // A header click; then the rows are sorted again.
    void SitesColumnClick(int column);
    // The widths of the shown columns, in order, into the layout, which is saved.
    void StoreColumnWidths(const std::vector<int>& widths);

    // The dialogs' OK.
    void ApplyColumnEditor(const std::vector<ColumnEditorEntry>& entries);
    void ApplyFilter(const FilterR& filter);
    void ApplyBlacklist(const std::vector<std::string>& names);
    // "Blacklist selected site" (-1: no row has the focus).
    void BlacklistRow(int row);

    // Fast categories: the Sites page combo, the Category page tree.
    void Cats2Change(const std::string& entry);
    // Applies a tree path; returns the label's path ("none" for no fast category).
    void CatsListClick(const std::string& path);
    // The tree node of the path, level by level (the first root when it is not there);
    // sets the selected fast category.
    std::vector<int> SelectFastCat(const std::string& path);
    void RememberCats();

    // Site Properties of a row.
    SiteProperties PropertiesOfRow(int row);
    // OK: category (empty: none stored), and the account values.
    void ApplyProperties(int row, const std::string& category, const std::string& login,
                         const std::string& password);

    // Ticked sites that take categories and have none.
    std::vector<std::string> SitesWithoutCategory() const;

    ColumnTable Columns;
    std::vector<std::string> Captions;  // of the shown columns, "Site Name" usually first
    ColumnPositions Positions;
    SortState Sort;
    FilterR Filter;
    std::vector<int> SiteFilterIndex;
    SiteList List;
    SiteCounters Counters;
    // The accounts are to be copied into the Login and Password cells at the next
    // PlacePasswordstoSites; the program shares one flag with the pages that set it.
    bool& PasswordsToPlace() { return *passwordsToPlace_; }
    void SetPasswordsToPlaceFlag(bool* flag) { passwordsToPlace_ = flag ? flag : &ownFlag_; }
    std::vector<std::string> FastCategories;  // the combo's entries
    std::vector<CategoryNode> CategoryTree;

  private:
    FastCategoryArchive Archive() const;
    SiteListOptions Options() const;
    void RowsUpdated();

    SiteDatabase& database_;
    std::filesystem::path appFolder_;
    SiteAccounts ownAccounts_;
    SiteAccountsList defaultAccounts_{ownAccounts_};
    IAccountList* accounts_ = &defaultAccounts_;
    NoProductSide noProduct_;
    IProductSide* product_ = &noProduct_;
    ISiteListDisplay* display_ = nullptr;
    std::vector<std::string> ownBlacklist_;
    std::vector<std::string>* blacklist_ = &ownBlacklist_;
    std::function<void()> saveSettings_;
    std::function<SiteListOptions()> options_;
    SuitabilityContext context_;
    DateFormatter format_;
    bool ownFlag_ = false;
    bool* passwordsToPlace_ = &ownFlag_;
    bool held_ = false;
    bool refreshDue_ = false;
};

}  // namespace sitedb
