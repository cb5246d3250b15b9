#include "app/ui/category_page.h"

CategoryPage::CategoryPage(QWidget* parent) : MainPage("Category", "TabSheet4", parent) {}
