#include "app/ui/accounts_page.h"

AccountsPage::AccountsPage(QWidget* parent) : MainPage("Accounts", "TabSheet3", parent) {}
