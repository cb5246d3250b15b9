#include "app/ui/pages/product_page.h"

ProductPage::ProductPage(QWidget* parent) : MainPage("Product", "TabSheet1", parent) {}
