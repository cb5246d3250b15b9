#pragma once

#include <functional>

#include "app/ui/main/main_page.h"

class QComboBox;
class QLineEdit;

namespace sitedb {
class SiteListController;
}
namespace sitedb::ui {
class TCategoryPanel;
class TSitesPanel;
}  // namespace sitedb::ui
namespace product {
class ProductSession;
}

// The "Category" page of the main window.
class CategoryPage : public MainPage {
    Q_OBJECT
  public:
    explicit CategoryPage(QWidget* parent = nullptr);

    QString LayoutKey() const override { return "CategoriesPage"; }
    void PageShown() override;
    void PageHidden() override;

    // `proceed` is what the page's "P&roceed" does: the next visible main page.
    void Attach(sitedb::SiteListController& controller, sitedb::ui::TSitesPanel& sites,
                product::ProductSession& session, std::function<void()> proceed);
    // Removes the panel (before the state it reads goes).
    void Detach();
    sitedb::ui::TCategoryPanel* Panel() const { return panel_; }

  private:
    void LoadPadFields();

    sitedb::ui::TCategoryPanel* panel_ = nullptr;
    QComboBox* specific_ = nullptr;
    QLineEdit* categories_ = nullptr;
    QComboBox* class_ = nullptr;
    bool filling_ = false;
    product::ProductSession* session_ = nullptr;
};
