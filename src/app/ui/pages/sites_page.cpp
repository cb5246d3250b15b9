#include "app/ui/pages/sites_page.h"

#include <QVBoxLayout>

#include "sitedb/ui/sites_panel.h"

SitesPage::SitesPage(QWidget* parent) : MainPage("Sites", "TabSheet5", parent) {}

void SitesPage::Attach(sitedb::SiteListController& controller) {
    if (panel_)
        return;
    panel_ = new sitedb::ui::TSitesPanel(controller, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
}

void SitesPage::Detach() {
    delete panel_;
    panel_ = nullptr;
}

void SitesPage::PageShown() {
    if (panel_)
        panel_->TabSheet3Show();
}

void SitesPage::PageHidden() {
    if (panel_)
        panel_->TabSheet3Hide();
}

QStringList SitesPage::TickedSiteNames() const {
    QStringList names;
    if (!panel_)
        return names;
    for (const std::string& name : panel_->Controller().TickedSiteNames())
        names.push_back(QString::fromStdString(name));
    return names;
}

void SitesPage::SettingsChanged(const QStringList& ticked, bool inFront) {
    if (!panel_)
        return;
    sitedb::SiteListController& c = panel_->Controller();
    c.RefreshSites();
    std::vector<std::string> names;
    for (const QString& name : ticked)
        names.push_back(name.toStdString());
    c.Retick(names);
    if (inFront)
        c.ProcessIcons();
}
