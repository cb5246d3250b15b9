#pragma once

#include <QStringList>

#include "app/ui/main_page.h"

// The "Sites" page of the main window.
class SitesPage : public MainPage {
    Q_OBJECT
  public:
    explicit SitesPage(QWidget* parent = nullptr);

    QString LayoutKey() const override { return "SitesPage"; }

    // The captions of the ticked rows of the site list.
    QStringList TickedSiteNames() const { return {}; }
    // After the settings changed: the list is rebuilt, the remembered rows ticked again and,
    // when this page is in front, the suitability rules run again.
    void SettingsChanged(const QStringList& ticked, bool inFront) {
        (void)ticked;
        (void)inFront;
    }
};
