#include "app/ui/product_page.h"

ProductPage::ProductPage(QWidget* parent) : MainPage("Product", "TabSheet1", parent) {}
