#pragma once

#include "app/ui/main_page.h"

// The "Category" page of the main window.
class CategoryPage : public MainPage {
    Q_OBJECT
  public:
    explicit CategoryPage(QWidget* parent = nullptr);

    QString LayoutKey() const override { return "CategoriesPage"; }
};
