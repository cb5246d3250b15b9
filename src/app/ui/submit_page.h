#pragma once

#include "app/ui/main_page.h"

// The "Submit" page of the main window.
class SubmitPage : public MainPage {
    Q_OBJECT
  public:
    explicit SubmitPage(QWidget* parent = nullptr);

    QString LayoutKey() const override { return "Step1"; }
};
