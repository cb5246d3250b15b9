#include "app/ui/pages/product_information_page.h"

ProductInformationPage::ProductInformationPage(QWidget* parent)
    : MainPage("Product Information", "TabSheet2", parent) {}
