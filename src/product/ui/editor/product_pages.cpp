#include "product/ui/editor/product_pages.h"

#include "product/editor/editor_pages.h"
#include "product/ui/editor/field_flashing.h"

#include <algorithm>

#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace product::ui {

namespace {

// Tabs with a narrower padding beside their captions, so that the editor's eight inner
// pages all stand in one row at the window's smallest width.
class CompactTabs : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? std::min(value, kTabPadding) : value;
    }

  private:
    static constexpr int kTabPadding = 14;
};

void LayInto(QWidget& page, QWidget* content) {
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

}  // namespace

ProductPages::ProductPages(ProductSession& session, IProductHost& host, QTabWidget& pages,
                           QWidget& productPage, QWidget& editorPage)
    : QObject(&pages),
      ask_(pages.window()),
      dialogs_(pages.window()),
      pages_(pages),
      productPage_(productPage),
      editorPage_(editorPage) {
    Editor = new TProductInformation(session, ask_, dialogs_);
    Page = new TProductPage(session, *Editor, ask_, dialogs_, host);
    Editor->OnRenamed = [&host](const std::string& product) { host.ShowCaption(product); };
    Editor->OnStatus = [&host](const std::string& text) { host.ShowStatus(text); };
    auto* tabs = new CompactTabs;
    QTabBar* innerTabs = Editor->PageControl2->tabBar();
    tabs->setParent(innerTabs);
    innerTabs->setStyle(tabs);
    LayInto(productPage, Page);
    LayInto(editorPage, Editor);
    current_ = pages.currentWidget();
    connect(&pages, &QTabWidget::currentChanged, this, [this] {
        QWidget* left = current_;
        current_ = pages_.currentWidget();
        PageChanged(left, current_);
    });
    // The back-link page's "P&roceed" brings the next main page.
    Editor->NextMainPage = [this] {
        std::vector<bool> visible;
        for (int i = 0; i < pages_.count(); ++i)
            visible.push_back(pages_.isTabVisible(i));
        const int next = NextVisiblePage(pages_.indexOf(&editorPage_), visible);
        if (next >= 0)
            pages_.setCurrentIndex(next);
    };
    if (current_ == &productPage_)
        Page->TabSheet1Show();
    if (current_ == &editorPage_)
        HighlightEditorTab(true);
}

void ProductPages::HighlightEditorTab(bool on) {
    const int index = pages_.indexOf(&editorPage_);
    pages_.tabBar()->setTabTextColor(index,
                                     on ? pages_.palette().color(QPalette::Highlight) : QColor());
}

bool ProductPages::EditorTabHighlighted() const {
    return pages_.tabBar()->tabTextColor(pages_.indexOf(&editorPage_)).isValid();
}

void ProductPages::PageChanged(QWidget* left, QWidget* shown) {
    if (left == &editorPage_) {
        HighlightEditorTab(false);
        Editor->LeavePage();
    }
    if (shown == &editorPage_)
        HighlightEditorTab(true);
    if (left == &productPage_)
        Page->TabSheet1Hide();
    if (shown == &productPage_) {
        Editor->Flashing->DeleteAll();
        Page->TabSheet1Show();
    }
}

}  // namespace product::ui
