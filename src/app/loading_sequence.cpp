/*
 * Runs the start-up load through two interfaces, one for the progress window and one for the
 * loaders, collecting the sites that failed. RunLoadingSequence holds the site lists around one
 * pass and, whether the pass returns or throws, ends site reads before releasing them. The pass
 * loads the column layout and filter only the first time, then the index, the sites read at start,
 * passwords, fast categories and the integrity check. SiteLoadErrorSummary turns the failures into
 * one status line.
 */
#include "app/loading_sequence.h"

#include <exception>

#include "platform/text/encoding.h"

namespace app {

namespace {

// A name from the index may be anything up to the line's length; the status line shows it cut.
constexpr std::size_t kShownNameChars = 60;
constexpr std::size_t kShownErrors = 3;

}  // namespace

bool LoadedAtStart(const SiteLoadInfo& site) {
    // An exact compare: "Yes" or "yes" does not load the site at start.
    return site.LinkRequired == "YES" || site.OSCat;
}

namespace {

std::vector<SiteLoadError> RunLoadingPass(MainState& state, ILoadingServices& services,
                                          ILoadingView& view) {
    std::vector<SiteLoadError> errors;
    // FirstShowDone is set only when a pass completes, so after a throw the next call repeats the
    // first-time steps.
    const bool first = !state.FirstShowDone;
    if (first)
        view.ShowFirstPage();
    view.Open();
    if (first) {
        view.SetLabel1("Loading custom sites columns...");
        // The index of the "Site Name" caption becomes the sort column; without one, SortColumn
        // keeps its value.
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
    // Index problems are reported before any single site's failure.
    for (const std::string& name : services.SkippedSites())
        errors.push_back({name, "its name cannot be used as a file name"});
    for (const std::string& name : services.CaseClashSites())
        errors.push_back({name, "another site has the same name"});

    view.SetLabel1("Loading sites...");
    const std::vector<SiteLoadInfo> sites = services.Sites();
    const std::string total = std::to_string(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        if (!LoadedAtStart(sites[i]))
            continue;
        view.SetLabel1("Loading site: " + sites[i].SiteName);
        // The counter shows i before the load, so the first reads "0 of N"; sites not read at
        // start still count in N.
        view.SetLabel2(std::to_string(i) + " of " + total + " sites loaded.");
        // A site that cannot be read is reported and keeps empty blocks; the next one loads.
        try {
            services.LoadSiteNow(static_cast<int>(i), sites[i].SiteName);
        } catch (const std::exception& e) {
            errors.push_back({sites[i].SiteName, e.what()});
        }
    }
    view.SetLabel2("All sites loaded.");
    services.ClearTemp();

    view.SetLabel1("Loading passwords base...");
    services.LoadPasswords();
    view.SetLabel1("Loading fast categories...");
    services.LoadFastCats();
    view.SetLabel1("Checking integrity of the sites index...");
    // Two labels in a row, one check call.
    view.SetLabel1("Checking integrity of the site database...");
    services.CheckSitesComplexity();

    view.Close();
    view.ShowFirstPage();
    state.FirstShowDone = true;
    return errors;
}

}  // namespace

std::vector<SiteLoadError> RunLoadingSequence(MainState& state, ILoadingServices& services,
                                              ILoadingView& view) {
    // The table changes at several steps; the lists over it are rebuilt once, at the end.
    services.HoldSiteLists(true);
    std::vector<SiteLoadError> errors;
    // Whatever way the pass ends, no read of the table outlives it; then the lists rebuild.
    try {
        // Reads end before the release, so the one rebuild of the lists never runs while the table
        // is still being read.
        errors = RunLoadingPass(state, services, view);
    } catch (...) {
        services.EndSiteReads();
        services.HoldSiteLists(false);
        throw;
    }
    services.EndSiteReads();
    services.HoldSiteLists(false);
    return errors;
}

std::string SiteLoadErrorSummary(const std::vector<SiteLoadError>& errors) {
    if (errors.empty())
        return {};
    std::string text = errors.size() == 1
                           ? std::string("1 site could not be loaded: ")
                           : std::to_string(errors.size()) + " sites could not be loaded: ";
    for (std::size_t i = 0; i < errors.size() && i < kShownErrors; ++i) {
        if (i > 0)
            text += "; ";
        // A name longer than 60 is cut and gets "..."; shorter names are left as they are.
        std::string name = platform::text::Utf8Left(errors[i].SiteName, kShownNameChars);
        if (name.size() < errors[i].SiteName.size())
            name += "...";
        text += name + " (" + errors[i].Reason + ")";
    }
    // With five errors, three are shown and "; and 2 more" follows, before the closing period.
    if (errors.size() > kShownErrors)
        text += "; and " + std::to_string(errors.size() - kShownErrors) + " more";
    return text + ".";
}

}  // namespace app
