#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/loopback/http_server.h"

// The demo of a submission on one machine: a few download sites on the loopback server, each
// behaving in its own way, and a program folder whose site database lists them.
namespace demo {

inline constexpr const char* kCompany = "Demo Software";
inline constexpr const char* kProduct = "Demo Notes";
inline constexpr const char* kVersion = "1.0";
// The time-out the demo folder's settings give each request, in seconds.
inline constexpr int kHttpExpire = 5;

struct DemoSite {
    std::string Name;
    std::string Behaviour;  // what the site does, for the site's comment and the console
    std::string Word;       // the word its row ends with after a run
};

// The demo's sites in the order a run takes them.
const std::vector<DemoSite>& DemoSites();

// Scripts the server's replies for the demo sites; each answer comes after `pace`, so that a
// run can be watched.
void ServeDemoSites(loopback::HttpServer& server, std::chrono::milliseconds pace);

// Writes the demo program folder for sites served at `hostPort` ("127.0.0.1:port"): the site
// database, built from plain text by the site database builder; settings (no first-run
// questions, no update at start, a short request time-out); a company and its product, saved
// as the program saves them. Sites and product are written again on every call; the product's
// run history goes, so each demo starts afresh.
void WriteDemoFolder(const std::filesystem::path& folder, const std::string& hostPort);

}  // namespace demo
