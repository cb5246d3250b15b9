/*
 * Holds the network-free steps of a site database update: it orders local addresses, compares
 * program versions, parses an index file into per-site blocks, diffs server blocks against local
 * ones, edits the local blocks to match, and writes them back as text. Each block keeps its raw
 * lines, so applying a change means copying the server's lines over the local ones, and
 * IndexFileText just concatenates them. The names CompareIndexes returns are looked up again with
 * SameSiteName by the apply functions, so both must see the same server vector. It also builds the
 * user-facing texts and picks the proxy.
 */
#include "sitedb/update/site_update.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/address_order.h"
#include "platform/files/io_error.h"
#include "platform/numbers.h"
#include "platform/text/ascii_case.h"
#include "sitedb/site_name.h"

namespace sitedb {

namespace {

// A text that does not parse counts as 0, so a garbage server version line reports a newer version
// only when ours parses below 0.
double NumberOrZero(std::string_view text) {
    return platform::ParseFloat(platform::ToLocalDecimal(text)).value_or(0);
}

// A writable twin of the public FindEntry, needed by ApplyUpdatedEntry to overwrite a local block
// in place.
TSites* FindEntry(std::vector<TSites>& entries, std::string_view name) {
    for (TSites& entry : entries) {
        if (SameSiteName(entry.SiteName, name))
            return &entry;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> UpdateAddressList(const std::vector<std::string>& localAddresses,
                                           const std::string& current) {
    std::vector<std::string> list;
    // The last-used address goes first only if it is in the machine's list; every copy of it is
    // kept here, and the dedupe below collapses them.
    for (const std::string& a : localAddresses) {
        if (a == current)
            list.push_back(a);
    }
    for (const std::string& a : localAddresses) {
        if (a != current)
            list.push_back(a);
    }
    list.emplace_back("0.0.0.0");
    list.emplace_back();
    platform::DemoteRouterAddresses(list);
    std::vector<std::string> once;
    // Dedupe keeps the first occurrence, so the order set above survives; moved-from strings stay
    // in `list`, which is discarded.
    for (std::string& a : list) {
        if (std::find(once.begin(), once.end(), a) == once.end())
            once.push_back(std::move(a));
    }
    return once;
}

bool IsNewerVersion(std::string_view serverLine, std::string_view programVersion) {
    return NumberOrZero(serverLine) > NumberOrZero(programVersion);
}

std::string NewVersionQuestion(std::string_view newVersionText, std::string_view programVersion) {
    return "New version of Tarvolen was detected on server. Would you like to be forwarded to "
           "the download page?\r\n\r\nCurrent version:" +
           std::string(newVersionText) + "\r\nYour version: " + std::string(programVersion);
}

std::vector<TSites> ParseUpdateIndex(const platform::Lines& lines) {
    std::vector<TSites> entries;
    // The final line is never read; a one-line input yields no blocks.
    const std::size_t read = lines.empty() ? 0 : lines.size() - 1;
    for (std::size_t i = 0; i < read; ++i) {
        const std::string& line = lines[i];
        // The "<SITE>" line becomes the first line of its new block, and any lines before the
        // first such line belong to no block and are dropped.
        if (platform::ContainsNoCase(line, "<SITE>"))
            entries.emplace_back();
        if (entries.empty())
            continue;
        TSites& entry = entries.back();
        entry.Lines.push_back(line);
        // A line holding both tags counts only as the name line, because "<SITENAME>" is tested
        // first.
        if (platform::ContainsNoCase(line, "<SITENAME>")) {
            entry.SiteName = platform::TagInnerText(line);
        } else if (platform::ContainsNoCase(line, "<UPDATE>")) {
            const std::string stamp = platform::TagInnerText(line);
            const auto value = platform::ParseFloat(platform::ToLocalDecimal(stamp));
            // A malformed stamp throws instead of falling back to 0; a block with no "<UPDATE>"
            // line keeps its default of 0.
            if (!value)
                throw platform::ConversionError("\"" + stamp +
                                                "\" is not a valid floating point value");
            entry.Update = *value;
        }
    }
    if (!entries.empty()) {
        platform::Lines& last = entries.back().Lines;
        // Only the last block loses its empty lines, such as the file's trailing blanks. The
        // "</SITE>" test is an exact comparison, so a lower-case closing tag gets a second one
        // appended.
        last.erase(std::remove(last.begin(), last.end(), std::string()), last.end());
        if (last.empty() || last.back() != "</SITE>")
            last.emplace_back("</SITE>");
    }
    return entries;
}

const TSites* FindEntry(const std::vector<TSites>& entries, std::string_view name) {
    for (const TSites& entry : entries) {
        if (SameSiteName(entry.SiteName, name))
            return &entry;
    }
    return nullptr;
}

UpdateLists CompareIndexes(const std::vector<TSites>& server, const std::vector<TSites>& local) {
    UpdateLists lists;
    // Names are one site by SameSiteName, as the loaded table keeps them: the first entry of
    // a name on either side stands for it, so no second spelling ever comes in.
    std::set<std::string> taken;
    for (const TSites& mine : local) {
        // Every local key lands in `taken`, so the server loop below cannot list a locally known
        // name as new.
        if (!taken.insert(SiteNameKey(mine.SiteName)).second)
            continue;  // a later spelling, never loaded
        const TSites* theirs = FindEntry(server, mine.SiteName);
        if (theirs == nullptr) {
            lists.OutdatedSites.push_back(mine.SiteName);
        } else if ((theirs->Update > mine.Update || theirs->SiteName != mine.SiteName) &&
                   IsSafeSiteName(theirs->SiteName)) {
            // A newer stamp or a new spelling: fetched and kept under the server's spelling,
            // which the block takes.
            lists.UpdatedSites.push_back(theirs->SiteName);
        }
    }
    for (const TSites& theirs : server) {
        // The safety check runs first, so an unsafe name never enters `taken`; a server name
        // repeated in other spellings is listed as new only once. Outdated local names get no
        // safety check.
        if (IsSafeSiteName(theirs.SiteName) && taken.insert(SiteNameKey(theirs.SiteName)).second)
            lists.NewSites.push_back(theirs.SiteName);
    }
    return lists;
}

std::string FoundText(const UpdateLists& lists) {
    if (lists.NewSites.empty() && lists.UpdatedSites.empty() && lists.OutdatedSites.empty())
        return update_text::kNoUpdates;
    return "Found: " + std::to_string(lists.NewSites.size()) + " new, " +
           std::to_string(lists.UpdatedSites.size()) + " updated, " +
           std::to_string(lists.OutdatedSites.size()) + " outdated sites.";
}

bool HasZeroStamp(const std::vector<TSites>& server, std::string_view name) {
    const TSites* theirs = FindEntry(server, name);
    // A block with no "<UPDATE>" line also has stamp 0 here.
    return theirs != nullptr && theirs->Update == 0;
}

void AppendNewEntry(std::vector<TSites>& local, const std::vector<TSites>& server,
                    std::string_view name) {
    const TSites* theirs = FindEntry(server, name);
    if (theirs == nullptr)
        return;
    TSites entry = *theirs;
    // The two empty lines come before the block's own lines, so the joined file separates it from
    // the previous block.
    entry.Lines.insert(entry.Lines.begin(), 2, std::string());
    local.push_back(std::move(entry));
}

void ApplyUpdatedEntry(std::vector<TSites>& local, const std::vector<TSites>& server,
                       std::string_view name) {
    const TSites* theirs = FindEntry(server, name);
    TSites* mine = FindEntry(local, name);
    if (theirs == nullptr || mine == nullptr)
        return;
    *mine = *theirs;
    // An empty last line is added unless the server block already ends with one or has no lines.
    if (!mine->Lines.empty() && !mine->Lines.back().empty())
        mine->Lines.emplace_back();
}

void ClearOutdatedEntry(std::vector<TSites>& local, std::string_view name) {
    // Every matching block is cleared, not only the first; a cleared block adds no lines to
    // IndexFileText.
    for (TSites& mine : local) {
        if (SameSiteName(mine.SiteName, name))
            mine.Lines.clear();
    }
}

std::string IndexFileText(const std::vector<TSites>& local) {
    platform::Lines all;
    for (const TSites& entry : local)
        all.insert(all.end(), entry.Lines.begin(), entry.Lines.end());
    return platform::JoinLines(all);
}

std::string RemoteArchiveName(std::string_view siteName) {
    return platform::AsciiLower(siteName) + ".dat";
}

std::string EmptyArchiveText(std::string_view siteName) {
    return "An error occurred while downloading the site: " + std::string(siteName) +
           "\rPlease try again.";
}

std::string DeadlineText(std::chrono::milliseconds deadline) {
    const long long seconds = deadline.count() / 1000;
    // For example, 90000 ms is 90 s, giving "1 minute"; 150000 ms gives "2 minutes" because
    // division truncates; 59999 ms gives "59 seconds"; 1000 ms gives "1 second".
    const long long count = seconds >= 60 ? seconds / 60 : seconds;
    const std::string length =
        std::to_string(count) + (seconds >= 60 ? " minute" : " second") + (count == 1 ? "" : "s");
    return "The site database update took longer than " + length +
           " and was stopped. The sites downloaded so far are kept; please try again.";
}

std::string UpdateResultStatus(bool succeeded, const UpdateLists& lists) {
    if (!succeeded)
        return update_text::kUpdateFailed;
    return "Database updated successfully. " + std::to_string(lists.NewSites.size()) +
           " sites added, " + std::to_string(lists.UpdatedSites.size()) + " sites updated and " +
           std::to_string(lists.OutdatedSites.size()) + " sites deleted.";
}

UpdateProxy UpdateProxyFor(bool proxyAuth, const std::string& server, const std::string& port) {
    // With proxyAuth only the host must be set; an empty port then fails to parse and falls back
    // to 21.
    if (server.empty() || (!proxyAuth && port.empty()))
        return {};
    const auto number = platform::ParseFloat(port);
    // "8080" gives 8080; "0", "70000", "21.5" and "abc" all give 21.
    const int p = number && *number >= 1 && *number <= 65535 && std::floor(*number) == *number
                      ? static_cast<int>(*number)
                      : 21;
    return {server, p};
}

}  // namespace sitedb
