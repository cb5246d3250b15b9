#pragma once

#include <string>
#include <vector>

#include "app/main_state.h"

namespace app {

// The "Loading necessary files" window as the loading sequence sees it.
class ILoadingView {
  public:
    virtual ~ILoadingView() = default;
    virtual void Open() = 0;  // shown without blocking, second line emptied
    virtual void SetLabel1(const std::string& text) = 0;
    virtual void SetLabel2(const std::string& text) = 0;
    virtual void Close() = 0;
    // The main page control shows its first page, "Product".
    virtual void ShowFirstPage() = 0;
};

// One site of the table as far as loading at start-up cares.
struct SiteLoadInfo {
    std::string SiteName;
    std::string LinkRequired;
    bool OSCat = false;
};

// The loaders the sequence calls, in the order it calls them.
class ILoadingServices {
  public:
    virtual ~ILoadingServices() = default;
    // Reads the column layout (writing the default one when it is empty) and shows it;
    // returns the captions of the Sites list columns in order.
    virtual std::vector<std::string> LoadColumnLayout() = 0;
    virtual void LoadFilter() = 0;
    // Reads the site index into the site table and refreshes the Sites list.
    virtual void LoadSites() = 0;
    virtual std::vector<SiteLoadInfo> Sites() const = 0;
    // Unpacks the site's archive and reads its blocks into record `index`.
    virtual void LoadSiteNow(int index, const std::string& siteName) = 0;
    virtual void ClearTemp() = 0;
    virtual void LoadPasswords() = 0;
    virtual void LoadFastCats() = 0;
    // Removes the sites whose archive holds nothing.
    virtual void CheckSitesComplexity() = 0;
};

// Whether a site's archive is read at start-up rather than when it is first needed.
bool LoadedAtStart(const SiteLoadInfo& site);

// The loading sequence: on the first call also the column layout and the site filter, then
// every time the site database.
void RunLoadingSequence(MainState& state, ILoadingServices& services, ILoadingView& view);

}  // namespace app

namespace app {

// Loaders for a program folder without a site database: every step loads nothing.
class EmptyLoadingServices : public ILoadingServices {
  public:
    std::vector<std::string> LoadColumnLayout() override { return {}; }
    void LoadFilter() override {}
    void LoadSites() override {}
    std::vector<SiteLoadInfo> Sites() const override { return {}; }
    void LoadSiteNow(int, const std::string&) override {}
    void ClearTemp() override {}
    void LoadPasswords() override {}
    void LoadFastCats() override {}
    void CheckSitesComplexity() override {}
};

}  // namespace app
