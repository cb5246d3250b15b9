#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/site_list_product.h"
#include "engine/resume/resume_writer.h"
#include "engine/site_rules.h"
#include "platform/date_time.h"
#include "platform/files/app_folder.h"
#include "product/product_session.h"
#include "product/site_status_link.h"
#include "sitedb/password_file.h"
#include "sitedb/site_database.h"
#include "sitedb/site_view.h"
#include "sitedb/sitelist/site_list_controller.h"

namespace app {

// The totals of the submission, shown on its last page and kept in its resume state; zeroed
// when a product is opened. Counted 64-bit.
using SubmissionTotals = engine::SubmissionTotals;

// What the main window knows from start-up on: folders, flags and the settings.
struct MainState {
    explicit MainState(const std::filesystem::path& appFolder)
        : AppFolder(appFolder), ProductsFolder(appFolder / "Products"), Settings(appFolder) {}

    std::filesystem::path AppFolder;
    std::filesystem::path ProductsFolder;
    bool OperatorMode = false;
    bool DotDecimalSeparator = true;  // "." is the decimal separator everywhere
    platform::DateTime Today = 0;     // the moment the program started
    std::string SessionNumber;        // five digits naming this run's temporary folder
    std::filesystem::path SessionTempDir;
    std::string LayoutKey = "ProductsPage";
    std::vector<std::string> LocalIPAddresses;
    std::string LocalIP;
    bool FirstRun = false;
    bool FirstActivation = true;
    bool FirstShowDone = false;
    int ErrorReportSize = 0;
    bool SubmissionRunning = false;  // a submission, account retrieval or statistics run
    SubmissionTotals Totals;
    // The accounts are to be copied into the site list's Login and Password cells.
    bool PasswordsToPlace = false;
    int SortColumn = 0;
    bool SortAscending = true;
    std::string SortColumnName;
    SettingsStore Settings;
    platform::InstallSettings Install;
    // The site table with the index, status file and archives; made by StartMainState.
    std::unique_ptr<sitedb::SiteDatabase> Sites;
    // The Sites page as the site database sees it; a no-op until that page is built.
    sitedb::NoSitesView SitesView;
    sitedb::SiteAccounts Accounts;
    // The Sites page's rules and rows, the site database's view; made by StartMainState.
    std::unique_ptr<sitedb::SiteListController> SiteList;
    std::unique_ptr<SessionProductSide> SiteListProduct;
    std::unique_ptr<sitedb::SiteAccountsList> AccountList;  // the Accounts rows it reads
    std::unique_ptr<product::SiteDatabaseStatus> SiteStatus;
    // The product editor's model with its own state (modified, PAD import, version
    // submitted), cleared at start.
    std::unique_ptr<product::ProductSession> Product;
    // The data of the site-specific rules, read once at start-up; none: those rules are off.
    std::optional<engine::SiteRulesData> SiteRules;
    // What start-up has to tell the user once (a data file it could not read); empty: nothing.
    std::string StartupNote;
    platform::SystemClock SystemClock;
    const platform::IClock* Clock = &SystemClock;
};

// What start-up reads from outside, so tests can give their own.
struct StartupInputs {
    std::filesystem::path AppFolder;
    const platform::IClock* Clock = nullptr;                  // the system clock when null
    std::uint32_t RandomSeed = 0;                             // drawn from the system when 0
    std::function<std::vector<std::string>()> ListAddresses;  // ListLocalIPv4 when empty
};

// Creates the program folder, "Submits" and this run's temporary folder (sweeping those of
// earlier runs), fixes the start-up state, reads the installation settings and, when
// "Prefs.ini" exists, the settings; else marks a first run. Raises platform::IoError when a
// folder cannot be made.
void StartMainState(MainState& state, const StartupInputs& inputs);
// The end of the program: this run's temporary folder goes.
void EndMainState(MainState& state);

// Five random decimal digits, leading zeros kept.
std::string DrawSessionNumber(std::uint32_t seed);

// Reads the site rules' data file into the state. A missing or unreadable file leaves the
// rules off; the text to show once is the result (empty when the rules are on).
std::string LoadSiteRules(MainState& state, const std::filesystem::path& file);

// Rebuilds the local address list in the order connections try them; clears `LocalIP`.
void GetLocalIP(MainState& state, const std::function<std::vector<std::string>()>& list = {});

// What the first activation of the main window leads to.
enum class FirstActivationAction { None, OfferPreferences, UpdateSiteDatabase };
// Called at every activation; only the first one can ask for something.
FirstActivationAction Activate(MainState& state);

// Whether the compact layout is needed: narrower than 1024 and lower than 768 pixels.
bool IsSmallScreen(int width, int height);

}  // namespace app
