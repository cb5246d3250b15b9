#include "app/ui/category_page.h"

#include <QVBoxLayout>

#include "product/product_session.h"
#include "sitedb/ui/category_panel.h"

CategoryPage::CategoryPage(QWidget* parent) : MainPage("Category", "TabSheet4", parent) {}

void CategoryPage::Attach(sitedb::SiteListController& controller, sitedb::ui::TSitesPanel& sites,
                          product::ProductSession& session) {
    if (panel_)
        return;
    session_ = &session;
    panel_ = new sitedb::ui::TCategoryPanel(controller, sites, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
}

void CategoryPage::Detach() {
    delete panel_;
    panel_ = nullptr;
}

void CategoryPage::PageShown() {
    if (session_)
        session_->CategoryPageInFront = true;
    if (panel_)
        panel_->TabSheet10Show();
}

void CategoryPage::PageHidden() {
    if (session_)
        session_->CategoryPageInFront = false;
    if (panel_)
        panel_->TabSheet10Hide();
}
