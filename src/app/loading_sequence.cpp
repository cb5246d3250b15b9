#include "app/loading_sequence.h"

namespace app {

bool LoadedAtStart(const SiteLoadInfo& site) {
    return site.LinkRequired == "YES" || site.OSCat;
}

void RunLoadingSequence(MainState& state, ILoadingServices& services, ILoadingView& view) {
    const bool first = !state.FirstShowDone;
    if (first)
        view.ShowFirstPage();
    view.Open();
    if (first) {
        view.SetLabel1("Loading custom sites columns...");
        const std::vector<std::string> captions = services.LoadColumnLayout();
        for (std::size_t i = 0; i < captions.size(); ++i) {
            if (captions[i] == "Site Name") {
                state.SortColumn = static_cast<int>(i);
                break;
            }
        }
        view.SetLabel1("Loading custom site filters...");
        services.LoadFilter();
    }
    view.SetLabel1("Loading site database...");
    services.LoadSites();

    view.SetLabel1("Loading sites...");
    const std::vector<SiteLoadInfo> sites = services.Sites();
    const std::string total = std::to_string(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        if (!LoadedAtStart(sites[i]))
            continue;
        view.SetLabel1("Loading site: " + sites[i].SiteName);
        view.SetLabel2(std::to_string(i) + " of " + total + " sites loaded.");
        services.LoadSiteNow(static_cast<int>(i), sites[i].SiteName);
    }
    view.SetLabel2("All sites loaded.");
    services.ClearTemp();

    view.SetLabel1("Loading passwords base...");
    services.LoadPasswords();
    view.SetLabel1("Loading fast categories...");
    services.LoadFastCats();
    view.SetLabel1("Checking integrity of the sites index...");
    view.SetLabel1("Checking integrity of the site database...");
    services.CheckSitesComplexity();

    view.Close();
    view.ShowFirstPage();
    state.FirstShowDone = true;
}

}  // namespace app
