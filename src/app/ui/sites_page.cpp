#include "app/ui/sites_page.h"

SitesPage::SitesPage(QWidget* parent) : MainPage("Sites", "TabSheet5", parent) {}
