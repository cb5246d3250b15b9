/*
 * Builds the "Product" and "Product Information" pages over one session, puts them in place of the
 * first two tabs of the given tab widget, and routes the widget's page changes to their leave and
 * show handlers. The editor is made first because the "Product" page is built on it. current_
 * keeps the last shown widget, so the change handler knows which page was left.
 */
#include "product/ui/product_pages.h"

#include <QTabWidget>

namespace product::ui {

namespace {

// Whatever widget sits at that index is taken out and deleted before the page goes in; past the
// last tab, the page is just inserted.
void PutAt(QTabWidget& pages, int index, QWidget* page, const char* caption) {
    if (index < pages.count()) {
        QWidget* placeholder = pages.widget(index);
        pages.removeTab(index);
        delete placeholder;
    }
    pages.insertTab(index, page, caption);
}

}  // namespace

ProductPages::ProductPages(ProductSession& session, IProductHost& host, QTabWidget& pages)
    : QObject(&pages), ask_(pages.window()), dialogs_(pages.window()), pages_(pages) {
    Editor = new TProductInformation(session, ask_, dialogs_);
    Page = new TProductPage(session, *Editor, ask_, dialogs_, host);
    Editor->OnRenamed = [&host](const std::string& product) { host.ShowCaption(product); };
    Editor->OnStatus = [&host](const std::string& text) { host.ShowStatus(text); };
    // Replacing tabs can move the current index, so it is noted first and set back afterwards; -1
    // (no tabs) becomes 0.
    const int front = pages.currentIndex();
    PutAt(pages, 0, Page, "Product");
    PutAt(pages, 1, Editor, "Product Information");
    pages.setCurrentIndex(front < 0 ? 0 : front);
    current_ = pages.currentWidget();
    connect(&pages, &QTabWidget::currentChanged, this, [this] {
        QWidget* left = current_;
        current_ = pages_.currentWidget();
        PageChanged(left, current_);
    });
    // The front page was shown before the signal was connected, so its show handler is called here
    // directly.
    if (current_ == Page)
        Page->TabSheet1Show();
}

// Leaving is handled before showing, so the editor's leave handler has run before the "Product"
// page shows.
void ProductPages::PageChanged(QWidget* left, QWidget* shown) {
    if (left == Editor)
        Editor->LeavePage();
    if (left == Page)
        Page->TabSheet1Hide();
    if (shown == Page)
        Page->TabSheet1Show();
}

}  // namespace product::ui
