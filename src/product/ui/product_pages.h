#pragma once

#include <QObject>

#include "product/ui/ask.h"
#include "product/ui/product_dialogs.h"
#include "product/ui/product_editor.h"
#include "product/ui/product_page.h"

class QTabWidget;

namespace product::ui {

// The "Product" and "Product Information" pages with their message boxes and dialogs, put
// into the main window's page control at their places.
class ProductPages : public QObject {
    Q_OBJECT
  public:
    // The pages take the places of the first two pages of `pages`.
    ProductPages(ProductSession& session, IProductHost& host, QTabWidget& pages);

    TProductInformation* Editor;
    TProductPage* Page;

    // What leaving and showing the two pages does.
    void PageChanged(QWidget* left, QWidget* shown);

  private:
    MessageBoxAsk ask_;
    FormDialogs dialogs_;
    QTabWidget& pages_;
    QWidget* current_ = nullptr;
};

}  // namespace product::ui
