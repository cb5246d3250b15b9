#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/loopback/http_server.h"

// The demo of a submission on one machine: download sites on the loopback server, each
// behaving in its own way; an update server folder that brings their site database by the
// program's own update; and a program folder set up for them.
namespace demo {

inline constexpr const char* kCompany = "Demo Software";
inline constexpr const char* kProduct = "Demo Notes";
inline constexpr const char* kVersion = "1.0";
// What the listing site shows of the product: an older version, so the run updates it.
inline constexpr const char* kListedVersion = "0.9";
inline constexpr const char* kListedDownloads = "1234";
// The time-out the demo folder's settings give each request, in seconds.
inline constexpr int kHttpExpire = 5;
// The update server's one user.
inline constexpr const char* kUpdateUser = "demo";
inline constexpr const char* kUpdatePassword = "demo-update";
// Where the e-mail site's step sends its mail.
inline constexpr const char* kMailSiteAddress = "programs@demo-mail.example";
// The pending site's account, as the product's defaults give it.
inline constexpr const char* kLogin = "danademo";
inline constexpr const char* kPassword = "notes2026";

struct DemoSite {
    std::string Name;
    std::string Behaviour;  // what the site does, for the site's comment and the console
    std::string Word;       // the word its row ends with after step 1
    std::string Outcome;    // the list of the final report it stands in
};

// The demo's sites in the order a run takes them (the Sites page's order).
const std::vector<DemoSite>& DemoSites();
// The site whose new account awaits activation, so the submission passes steps 2 and 3.
inline constexpr const char* kPendingSite = "Demo Activation";
// The site whose search finds the product listed; the statistics read it too.
inline constexpr const char* kListingSite = "Demo Listings";
// The site with an e-mail step.
inline constexpr const char* kMailSite = "Demo Mail";

// Scripts the server's replies for the demo sites and the product's own pages; each site's
// answer comes after `pace`, so that a run can be watched. `server` must outlive nothing
// scripted here.
void ServeDemoSites(loopback::HttpServer& server, std::chrono::milliseconds pace);

// The servers the demo folder is written for.
struct DemoServers {
    std::string HttpHostPort;  // "127.0.0.1:port" of the demo sites
    int FtpPort = 21;          // the update server
    int SmtpPort = 25;         // the mail sink
};

// Writes the update server's folder for sites served at `hostPort`: "version.inf", the
// zipped index "sites.dat" and one archive per site, named as the update asks for them.
void WriteUpdateServerFolder(const std::filesystem::path& root, const std::string& hostPort);

// Writes the demo program folder: "Install.ini" naming the update server, the settings (no
// first-run questions, the mail sink as SMTP server, a short request time-out, links checked)
// and the local files the product's upload fields name. The company and product are written
// when the folder has none, or anew with `reset`, which also drops the sites, the run history
// and the column layout; otherwise the user's edits stay. The sites are not written: they
// arrive by the program's "Update Site Database". Returns whether the product was written.
bool WriteDemoFolder(const std::filesystem::path& folder, const DemoServers& servers,
                     bool reset = false);

// The local files the demo product's "Upload file location" and PAD file location name.
std::filesystem::path DemoUploadFile(const std::filesystem::path& folder);
std::filesystem::path DemoPadFile(const std::filesystem::path& folder);

}  // namespace demo
