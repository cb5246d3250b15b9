#pragma once

#include <QStringList>

#include "app/ui/main/main_page.h"

namespace sitedb {
class SiteListController;
}
namespace sitedb::ui {
class TSitesPanel;
}

// The "Sites" page of the main window.
class SitesPage : public MainPage {
    Q_OBJECT
  public:
    explicit SitesPage(QWidget* parent = nullptr);

    QString LayoutKey() const override { return "SitesPage"; }
    void PageShown() override;
    void PageHidden() override;

    // Lays the site list into the page once the program's state exists.
    void Attach(sitedb::SiteListController& controller);
    // Removes the panel (before the state it reads goes).
    void Detach();
    sitedb::ui::TSitesPanel* Panel() const { return panel_; }

    // The captions of the ticked rows of the site list.
    QStringList TickedSiteNames() const;
    // After the settings changed: the list is rebuilt, the remembered rows ticked again and,
    // when this page is in front, the suitability rules run again.
    void SettingsChanged(const QStringList& ticked, bool inFront);

  private:
    sitedb::ui::TSitesPanel* panel_ = nullptr;
};
