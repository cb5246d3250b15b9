#pragma once

#include "app/ui/main/main_page.h"

// The "Product" page of the main window.
class ProductPage : public MainPage {
    Q_OBJECT
  public:
    explicit ProductPage(QWidget* parent = nullptr);

    QString LayoutKey() const override { return "ProductsPage"; }
};
