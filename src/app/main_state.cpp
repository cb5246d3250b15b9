/*
 * Builds and tears down the main state. StartMainState must run first: it makes the folders, draws
 * the session number, creates the session temp folder from it, loads install settings and site
 * rules, then builds the site database and wires the list controller, accounts, status and product
 * session around it, each after the objects it takes by reference. EndMainState removes the temp
 * folder, and Activate chooses once what the first activation does.
 */
#include "app/main_state.h"

#include <random>
#include <system_error>

#include "app/local_addresses.h"
#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/update/session_temp.h"

namespace app {
namespace fs = std::filesystem;

// The same seed always gives the same five digits, leading zeros kept, as in "04711", which
// std::stoi later reads as 4711.
std::string DrawSessionNumber(std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string number;
    for (int i = 0; i < 5; ++i)
        number += static_cast<char>('0' + digit(generator));
    return number;
}

void GetLocalIP(MainState& state, const std::function<std::vector<std::string>()>& list) {
    // A given list function stands in for the system query; LocalIP is cleared so no earlier
    // choice survives.
    state.LocalIPAddresses = OrderLocalAddresses(list ? list() : ListLocalIPv4());
    state.LocalIP.clear();
}

std::string LoadSiteRules(MainState& state, const fs::path& file) {
    try {
        // Only IoError becomes a note, with the rules cleared; other exceptions pass through.
        state.SiteRules = engine::ParseSiteRulesData(platform::ReadFileOrThrow(file));
        return {};
    } catch (const platform::IoError& e) {
        state.SiteRules.reset();
        return std::string("Site-specific rules are off: ") + e.what();
    }
}

void StartMainState(MainState& state, const StartupInputs& inputs) {
    state.AppFolder = inputs.AppFolder;
    state.ProductsFolder = inputs.AppFolder / "Products";
    platform::ForceDirs(state.AppFolder, 0700);

    // Without an injected clock the state's own clock stays.
    if (inputs.Clock)
        state.Clock = inputs.Clock;
    state.Today = state.Clock->Now();

    std::error_code ec;
    // Operator mode rests only on that file existing, name case ignored; a file system error
    // leaves it off.
    state.OperatorMode =
        fs::is_regular_file(platform::FindPathIgnoringCase(state.AppFolder / "submitter.yes"), ec);

    const fs::path submits = platform::FindPathIgnoringCase(state.AppFolder / "Submits");
    if (!fs::is_directory(submits, ec))
        platform::ForceDirs(submits, 0700);

    state.Settings = SettingsStore(state.AppFolder);
    state.LayoutKey = "ProductsPage";
    state.SessionNumber =
        DrawSessionNumber(inputs.RandomSeed != 0 ? inputs.RandomSeed : std::random_device{}());
    state.SubmissionRunning = false;
    GetLocalIP(state, inputs.ListAddresses);

    state.SessionTempDir =
        sitedb::CreateSessionTempDir(state.AppFolder, std::stoi(state.SessionNumber));

    state.Install = platform::LoadInstallSettings(state.AppFolder);
    state.StartupNote = LoadSiteRules(state, engine::SiteRulesDataFile(state.AppFolder));
    state.Sites = std::make_unique<sitedb::SiteDatabase>(sitedb::SiteDatabaseConfig::FromInstall(
        state.AppFolder, state.SessionTempDir, state.Install));
    // A first run is one with no preferences file; only otherwise is the INI read.
    state.FirstRun = !state.Settings.PrefsFileExists();
    if (!state.FirstRun)
        state.Settings.LoadINI();

    state.SiteList = std::make_unique<sitedb::SiteListController>(*state.Sites, state.AppFolder);
    state.Sites->SetView(state.SiteList.get());
    state.AccountList = std::make_unique<sitedb::SiteAccountsList>(state.Accounts);
    state.SiteList->SetAccounts(state.AccountList.get());
    state.SiteList->SetBlacklist(&state.Settings.BlacklistedSites);
    state.SiteList->SetPasswordsToPlaceFlag(&state.PasswordsToPlace);
    state.SiteList->SetToday(state.Today);
    // The options are read from the settings on each call, so later changes are seen; the lambda
    // holds state by reference.
    state.SiteList->SetOptions([&state] {
        return sitedb::SiteListOptions{state.Settings.Values.AutoCheck,
                                       state.Settings.Values.HideUnsuitable};
    });
    state.SiteList->SetSaveSettings([&state] { state.Settings.SaveINI(); });
    state.SiteStatus = std::make_unique<product::SiteDatabaseStatus>(*state.Sites, *state.SiteList);
    state.Product = std::make_unique<product::ProductSession>(
        state.ProductsFolder, platform::FindShippedFile(state.AppFolder, "states.dat"),
        state.Accounts, *state.SiteStatus, *state.Clock);
    state.SiteListProduct = std::make_unique<SessionProductSide>(*state.Product);
    state.SiteList->SetProduct(state.SiteListProduct.get());
    state.Product->ClearProgramData();
}

void EndMainState(MainState& state) {
    // Removal is skipped when no folder was made; clearing makes a second call do nothing.
    if (!state.SessionTempDir.empty())
        sitedb::RemoveSessionTempDir(state.AppFolder, state.SessionTempDir);
    state.SessionTempDir.clear();
}

FirstActivationAction Activate(MainState& state) {
    // Only the first call acts; a first run offers preferences ahead of any update on start.
    if (!state.FirstActivation)
        return FirstActivationAction::None;
    state.FirstActivation = false;
    if (state.FirstRun)
        return FirstActivationAction::OfferPreferences;
    if (state.Settings.Values.UpdateOnStart)
        return FirstActivationAction::UpdateSiteDatabase;
    return FirstActivationAction::None;
}

bool IsSmallScreen(int width, int height) {
    // Both sides must be under the limits, so 1024 x 600 is not small.
    return width < 1024 && height < 768;
}

}  // namespace app
