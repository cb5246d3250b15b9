#pragma once

#include "app/ui/main/main_page.h"

// The "Product Information" page of the main window.
class ProductInformationPage : public MainPage {
    Q_OBJECT
  public:
    explicit ProductInformationPage(QWidget* parent = nullptr);

    QString LayoutKey() const override { return "URLPage"; }
};
