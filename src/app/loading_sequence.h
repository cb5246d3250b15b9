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

// A site that could not be loaded, and why.
struct SiteLoadError {
    std::string SiteName;
    std::string Reason;
    bool operator==(const SiteLoadError&) const = default;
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
    // The sites of the index that LoadSites left out because their names cannot be used.
    virtual std::vector<std::string> SkippedSites() const = 0;
    // The sites LoadSites left out because an earlier site has the same name but for case.
    virtual std::vector<std::string> CaseClashSites() const { return {}; }
    virtual std::vector<SiteLoadInfo> Sites() const = 0;
    // Reads the site's archive into record `index`. May raise; the sequence goes on.
    virtual void LoadSiteNow(int index, const std::string& siteName) = 0;
    virtual void ClearTemp() = 0;
    virtual void LoadPasswords() = 0;
    virtual void LoadFastCats() = 0;
    // Removes the sites whose archive holds nothing.
    virtual void CheckSitesComplexity() = 0;
    // While held, the Sites list and the lists built with it wait; the release rebuilds them
    // once when any step asked for it.
    virtual void HoldSiteLists(bool hold) = 0;
    // Ends, and waits for, any reading that Sites() began behind the sequence; called on
    // every way out of the sequence, so nothing reads the table after it.
    virtual void EndSiteReads() {}
};

// Whether a site's archive is read at start-up rather than when it is first needed.
bool LoadedAtStart(const SiteLoadInfo& site);

// The loading sequence: on the first call also the column layout and the site filter, then
// every time the site database. One site's failure never ends it: the sites that could not
// be loaded come back, each with its reason, in the order met.
std::vector<SiteLoadError> RunLoadingSequence(MainState& state, ILoadingServices& services,
                                              ILoadingView& view);

// One line for the status bar naming the sites that could not be loaded; empty when none.
std::string SiteLoadErrorSummary(const std::vector<SiteLoadError>& errors);

}  // namespace app

namespace app {

// Loaders for a program folder without a site database: every step loads nothing.
class EmptyLoadingServices : public ILoadingServices {
  public:
    std::vector<std::string> LoadColumnLayout() override { return {}; }
    void LoadFilter() override {}
    void LoadSites() override {}
    std::vector<std::string> SkippedSites() const override { return {}; }
    std::vector<SiteLoadInfo> Sites() const override { return {}; }
    void LoadSiteNow(int, const std::string&) override {}
    void ClearTemp() override {}
    void LoadPasswords() override {}
    void LoadFastCats() override {}
    void CheckSitesComplexity() override {}
    void HoldSiteLists(bool) override {}
};

}  // namespace app
