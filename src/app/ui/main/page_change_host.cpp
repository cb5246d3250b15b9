#include "app/ui/main/page_change_host.h"

#include <QPushButton>
#include <QTreeWidget>

#include "app/ui/main/main_page.h"
#include "product/ui/editor/product_pages.h"

PageChangeHost::PageChangeHost(product::ui::ProductPages& pages, QPushButton& legend,
                               const MainPage& submit, Window window)
    : pages_(pages), legend_(legend), submit_(submit), window_(std::move(window)) {}

void PageChangeHost::HideLegendButton() {
    legend_.hide();
}

bool PageChangeHost::WizardPastFirstStep() const {
    return !submit_.CanLeave();
}

bool PageChangeHost::ProductListEmpty() const {
    return pages_.Page->ListView2->topLevelItemCount() == 0;
}

std::optional<app::SelectedProductRow> PageChangeHost::SelectedRow() const {
    const QTreeWidget* list = pages_.Page->ListView2;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected())
            return app::SelectedProductRow{item->text(0).toStdString(),
                                           item->text(1).toStdString()};
    }
    return std::nullopt;
}

product::CatalogueSelection PageChangeHost::Selection() const {
    return pages_.Page->Selection();
}

bool PageChangeHost::AskYesNo(const std::string& question) {
    return window_.Ask && window_.Ask(QString::fromStdString(question));
}

void PageChangeHost::UpdateSitesDatabase() {
    if (window_.UpdateSitesDatabase)
        window_.UpdateSitesDatabase();
}

void PageChangeHost::ShowStatus(const std::string& text) {
    if (window_.ShowStatus)
        window_.ShowStatus(QString::fromStdString(text));
}

void PageChangeHost::ShowInformation(const std::string& text) {
    if (window_.Inform)
        window_.Inform(QString::fromStdString(text));
}

void PageChangeHost::EditorLoaded() {
    pages_.Editor->LoadEditor();
}

void PageChangeHost::ShowEditorFirstPages() {
    pages_.Editor->ShowFirstPages();
}

void PageChangeHost::SaveChanges() {
    pages_.Editor->SaveOnLeaving();
}
