#include "app/ui/submit_page.h"

SubmitPage::SubmitPage(QWidget* parent) : MainPage("Submit", "TabSheet6", parent) {}
