#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "sitedb/sitelist/site_list_controller.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace sitedb::ui {

// The "Submitted" cell: the stored date and time in the system's short date and long time
// form, the date alone at midnight. The stored value is the wall clock as it was written, so
// the time is shown without a time zone.
std::string SubmittedDateText(platform::DateTime value);

class SiteListModel;
class TForm16;
class TForm17;
class TForm2;
class TForm43;
class TLegendForm;

// The Sites page: the site list with its columns, ticks and icons, the fast category combo,
// the counters, the commands and their dialogs.
class TSitesPanel : public QWidget, public ISiteListDisplay {
    Q_OBJECT
  public:
    TSitesPanel(SiteListController& controller, QWidget* parent = nullptr);
    ~TSitesPanel() override;

    SiteListController& Controller() { return controller_; }

    // ISiteListDisplay
    void ColumnsChanged() override;
    void RowsChanged() override;
    void RowsUpdated() override;
    void CountersChanged() override;
    void SideListsChanged() override;
    void FastCategoriesChanged() override;

    // Page and commands.
    void TabSheet3Show();
    void TabSheet3Hide();
    void Button7Click();   // Select All
    void Button8Click();   // Deselect All
    void Button44Click();  // Filter Sites
    void BitBtn2Click();   // the legend toggle
    void BitBtn14Click();  // Blacklist sites
    void ColumnsEditor1Click();
    void Blacklistselectedsite1Click();
    void Opensiteinwebbrowser1Click();
    void SitesDblClick(bool siteInfo = false);
    void Cats2Change();
    // The combo entry equal to the text, applied when it differs from what is shown.
    void ShowFastCategory(const std::string& path, bool apply);
    void LoadFastCats();  // the combo's entries
    // The row with the focus mark, -1 when none.
    int FocusedRow() const;

    // The desktop's browser (the address has passed the scheme check).
    std::function<void(const std::string& url)> OpenUrl;

    QTableView* Sites;
    QComboBox* Cats2;
    QPushButton* LegendButton;
    QMenu* PopupMenu;
    TLegendForm* Legend() const { return legend_; }
    TForm16* ColumnsEditor() const { return form16_; }
    TForm17* FilterDialog() const { return form17_; }
    TForm43* BlacklistDialog() const { return form43_; }
    TForm2* PropertiesDialog() const { return form2_; }

  signals:
    // The affiliate, back-link and category lists were rebuilt.
    void SideListsRebuilt();
    // The fast categories were read again.
    void FastCategoriesLoaded();

  private:
    // The page's widgets, built apart from what they do.
    QHBoxLayout* BuildFastCategoryRow();
    QHBoxLayout* BuildCounters();
    void BuildSiteTable();
    QHBoxLayout* BuildButtons();
    void BuildPopupMenu();
    void WireBehaviour();

    void ApplyWidths();
    void StoreWidths();
    // What the first column is wider than its stored size, so that its name has the size.
    int FirstColumnExtra() const;
    // The column sizes as the layout stores them.
    std::vector<int> ColumnWidths() const;
    void CreateProperties();

    SiteListController& controller_;
    SiteListModel* model_;
    QLabel* showing_;
    QLabel* total_;
    QLabel* submitted_;
    QLabel* listed_;
    bool applyingWidths_ = false;
    bool fillingCombo_ = false;
    TLegendForm* legend_ = nullptr;
    TForm16* form16_ = nullptr;
    TForm17* form17_ = nullptr;
    TForm43* form43_ = nullptr;
    TForm2* form2_ = nullptr;
};

}  // namespace sitedb::ui
