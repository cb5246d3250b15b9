#pragma once

#include "app/ui/main_page.h"

// The "Accounts" page of the main window.
class AccountsPage : public MainPage {
    Q_OBJECT
  public:
    explicit AccountsPage(QWidget* parent = nullptr);

    QString LayoutKey() const override { return "PasswordsPage"; }
};
