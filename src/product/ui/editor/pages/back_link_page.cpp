/*
 * Builds the back-link page: a Links Page URL field, a note, a list of sites and a read-only memo
 * with the HTML for the selected site. SetBackLinkSites keeps the selection by site name across
 * list changes. It fills the memo only when this page is at the front and clears it otherwise.
 * TabSheet21Show selects the first site when none is selected, then shows its code.
 */
#include "product/ui/editor/product_editor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "product/ui/editor/pages/editor_widgets.h"
#include "product/ui/editor/side_site_models.h"

namespace product::ui {

using namespace editor_widgets;

namespace {

const char* const kBackLinkNote =
    "The sites listed below ask for a link back to them. Place a link to each of them on your "
    "links page (Links Page URL). The HTML code for each site is shown below.";

}  // namespace

QWidget* TProductInformation::BackLinkPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    Text(form, "Links Page URL:", "Links_Page", &ProductRecord::Links_Page);
    layout->addLayout(form);
    auto* note = new QLabel(kBackLinkNote);
    note->setObjectName("BackLinkNote");
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    layout->addWidget(note);
    auto* lists = new QHBoxLayout;
    ListBox1 = new QListView;
    ListBox1->setObjectName("ListBox1");
    ListBox1->setMaximumWidth(220);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    backLinkSites_ = new BackLinkSitesModel(ListBox1);
    ListBox1->setModel(backLinkSites_);
    // Any change of current row refreshes the memo; the slot ignores the indexes passed.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TProductInformation::ListBox1Click);
    BackLinkMemo = new QPlainTextEdit;
    BackLinkMemo->setObjectName("BackLinkMemo");
    BackLinkMemo->setReadOnly(true);
    lists->addWidget(ListBox1);
    lists->addWidget(BackLinkMemo, 1);
    layout->addLayout(lists, 1);
    return page;
}

int TProductInformation::BackLinkRow() const {
    const QModelIndex current = ListBox1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TProductInformation::SetBackLinkRow(int row) {
    ListBox1->setCurrentIndex(row < 0 ? QModelIndex() : backLinkSites_->index(row));
}

void TProductInformation::SetBackLinkSites(const std::vector<std::string>& sites) {
    const int before = BackLinkRow();
    // The selection is kept by name because the new list may reorder or drop sites. The signal
    // blocker keeps ListBox1Click from running mid-update.
    const std::string selected =
        before >= 0 ? backLinkSites_->Sites()[static_cast<std::size_t>(before)] : std::string();
    const QSignalBlocker block(ListBox1->selectionModel());
    backLinkSites_->SetSites(sites);
    SetBackLinkRow(selected.empty() ? -1 : backLinkSites_->RowOf(selected));
    // The memo is built only when the back-link page is in front of PageControl2; otherwise it is
    // emptied.
    if (PageControl2->currentIndex() == kBackLinkPage)
        TabSheet21Show();
    else
        BackLinkMemo->clear();
}

void TProductInformation::TabSheet21Show() {
    if (BackLinkRow() < 0 && backLinkSites_->rowCount() > 0) {
        // Blocked so that ListBox1Click runs once, just below.
        const QSignalBlocker block(ListBox1->selectionModel());
        SetBackLinkRow(0);
    }
    ListBox1Click();
}

void TProductInformation::ListBox1Click() {
    // BackLinkCodeOf is an optional callback; without it each site's code is "".
    const auto codeOf = [this](const std::string& site) {
        return BackLinkCodeOf ? BackLinkCodeOf(site) : std::string();
    };
    BackLinkMemo->setPlainText(
        Q(product::BackLinkCode(backLinkSites_->Sites(), BackLinkRow(), codeOf)));
}

}  // namespace product::ui
