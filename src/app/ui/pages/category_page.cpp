#include "app/ui/pages/category_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "product/product_lists.h"

#include "product/product_session.h"
#include "sitedb/ui/category_panel.h"

CategoryPage::CategoryPage(QWidget* parent) : MainPage("Category", "TabSheet4", parent) {}

void CategoryPage::Attach(sitedb::SiteListController& controller, sitedb::ui::TSitesPanel& sites,
                          product::ProductSession& session, std::function<void()> proceed) {
    if (panel_)
        return;
    session_ = &session;
    panel_ = new sitedb::ui::TCategoryPanel(controller, sites, this);
    panel_->NextPage = std::move(proceed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);

    // The product's own PAD categories, edited here.
    auto* form = new QFormLayout;
    auto combo = [&](const char* name, const std::vector<std::string>& entries) {
        auto* box = new QComboBox(panel_);
        box->setObjectName(name);
        box->addItem(QString());
        for (const std::string& entry : entries)
            box->addItem(QString::fromStdString(entry));
        box->setMinimumContentsLength(16);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return box;
    };
    specific_ = combo("PAD_Specific_Category", product::SpecificCategories());
    categories_ = new QLineEdit(panel_);
    categories_->setObjectName("PAD_Categories");
    class_ = combo("Program_Category_Class", product::CategoryClasses());
    form->addRow("PAD File Specific Category:", specific_);
    form->addRow("PAD File Categories:", categories_);
    form->addRow("PAD Category Class:", class_);
    panel_->PadFields()->addLayout(form);
    auto store = [this] {
        if (filling_ || !session_)
            return;
        product::ProductRecord& e = session_->Editor;
        e.PAD_Specific_Category = specific_->currentText().toStdString();
        e.PAD_Categories = categories_->text().toStdString();
        e.Program_Category_Class = class_->currentText().toStdString();
        session_->ProductModified = true;
    };
    connect(specific_, &QComboBox::currentIndexChanged, this, store);
    connect(class_, &QComboBox::currentIndexChanged, this, store);
    connect(categories_, &QLineEdit::textEdited, this, store);
}

void CategoryPage::LoadPadFields() {
    if (!session_ || !specific_)
        return;
    filling_ = true;
    const product::ProductRecord& e = session_->Editor;
    specific_->setCurrentIndex(
        std::max(0, specific_->findText(QString::fromStdString(e.PAD_Specific_Category))));
    categories_->setText(QString::fromStdString(e.PAD_Categories));
    class_->setCurrentIndex(
        std::max(0, class_->findText(QString::fromStdString(e.Program_Category_Class))));
    filling_ = false;
}

void CategoryPage::Detach() {
    delete panel_;
    panel_ = nullptr;
    specific_ = nullptr;
    categories_ = nullptr;
    class_ = nullptr;
}

void CategoryPage::PageShown() {
    if (session_)
        session_->CategoryPageInFront = true;
    LoadPadFields();
    if (panel_)
        panel_->TabSheet10Show();
}

void CategoryPage::PageHidden() {
    if (session_)
        session_->CategoryPageInFront = false;
    if (panel_)
        panel_->TabSheet10Hide();
}
