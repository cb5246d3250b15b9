#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/tag_line_file.h"

namespace sitedb {

// Texts of the site database update, as the user reads them.
namespace update_text {
inline constexpr const char* kConnecting = "Connecting to host...";
inline constexpr const char* kLoggingIn = "Logging in to server...";
inline constexpr const char* kLoadingVersion = "Loading version information...";
inline constexpr const char* kLoadingIndex = "Loading site database index file...";
inline constexpr const char* kNoUpdates = "No updates was found.";
inline constexpr const char* kFastCatsIndex = "Downloading fast categories index...";
inline constexpr const char* kFastCats = "Downloading fast categories...";
inline constexpr const char* kFastCatsCurrent = "Fast categories is up-to-date.";
inline constexpr const char* kNoHost = "Error connecting host";
inline constexpr const char* kLoginFailed = "Error connecting to host";
inline constexpr const char* kIndexFailed =
    "An error occurred while downloading the site database index. ";
inline constexpr const char* kIndexMissing = "Site database index download failed";
inline constexpr const char* kDatabaseFailed =
    "An error occurred while downloading the site database. Please try again.";
inline constexpr const char* kFastCatsFailed =
    "An error occurred while downloading fast categories.";
inline constexpr const char* kUpdateFailed = "Site database update failed.";
}  // namespace update_text

// One index block while comparing: its name, its "<UPDATE>" stamp (0 when it has none) and its
// lines as they stand in the file.
struct TSites {
    std::string SiteName;
    double Update = 0;
    platform::Lines Lines;
};

// The names an update found: new on the server, changed there, and gone from it.
struct UpdateLists {
    std::vector<std::string> NewSites;
    std::vector<std::string> UpdatedSites;
    std::vector<std::string> OutdatedSites;
};

// The local addresses a connection tries, in order: the machine's list with the address that
// worked last time in front, then any address and the system's choice; "192.168.0.1" left
// out, addresses ending in ".0.1" last, each address once.
std::vector<std::string> UpdateAddressList(const std::vector<std::string>& localAddresses,
                                           const std::string& current);

// Whether the server's version line names a newer program than ours (either decimal
// separator; a text that is no number counts as 0).
bool IsNewerVersion(std::string_view serverLine, std::string_view programVersion);
// The new-version question.
std::string NewVersionQuestion(std::string_view newVersionText, std::string_view programVersion);

// The blocks of an index file's lines. The last line is not read; every "<SITE>" line starts
// a block; the last block loses its empty lines and ends with "</SITE>". Raises
// platform::ConversionError when a stamp is no number.
std::vector<TSites> ParseUpdateIndex(const platform::Lines& lines);

// New, updated (a greater server stamp, or the server spells the name otherwise) and outdated
// sites, names compared by SameSiteName: the first entry of a name on each side stands for
// it, an updated site is listed under the server's spelling, and a new name is one no local
// entry and no earlier new one has. A
// server name that cannot be a file name is never new nor updated; each site is listed once.
UpdateLists CompareIndexes(const std::vector<TSites>& server, const std::vector<TSites>& local);
// "Found: ..." or "No updates was found.".
std::string FoundText(const UpdateLists& lists);

// The first entry of that name by SameSiteName, or null.
const TSites* FindEntry(const std::vector<TSites>& entries, std::string_view name);
// Whether the server's entry of that name has the stamp 0 (it comes without an archive).
bool HasZeroStamp(const std::vector<TSites>& server, std::string_view name);
// A new site's block appended to the local index: the server's lines, two empty lines first.
void AppendNewEntry(std::vector<TSites>& local, const std::vector<TSites>& server,
                    std::string_view name);
// An updated site's local block takes the server's name, stamp and lines, with an empty last
// line.
void ApplyUpdatedEntry(std::vector<TSites>& local, const std::vector<TSites>& server,
                       std::string_view name);
// An outdated site's blocks (every spelling of the name) are emptied; its archive stays.
void ClearOutdatedEntry(std::vector<TSites>& local, std::string_view name);
// The local index file's text: every block's lines, CR LF between lines, none after the last.
std::string IndexFileText(const std::vector<TSites>& local);

// The server's name of a site's archive: the name in lower case + ".dat".
std::string RemoteArchiveName(std::string_view siteName);

// The error of an updated site whose archive came without entries.
std::string EmptyArchiveText(std::string_view siteName);
// The error of an update that ran past its deadline (in whole minutes, or seconds below one).
std::string DeadlineText(std::chrono::milliseconds deadline);
// The main window's status after an update.
std::string UpdateResultStatus(bool succeeded, const UpdateLists& lists);

// Where the update connects: through the FTP proxy when the proxy is required, or when both
// its host and port are set; host empty for a direct connection.
struct UpdateProxy {
    std::string Host;
    int Port = 0;
};
UpdateProxy UpdateProxyFor(bool proxyAuth, const std::string& server, const std::string& port);

}  // namespace sitedb
