/*
 * Finds the entries of a folder, or of a whole tree breadth first, whose names match a wildcard
 * filter and whose attributes the request allows. ListEntries reads each folder with lstat and
 * stat, turns the result into FindAttribute flags and sorts by name. SearchFolder filters those
 * entries and adds paths, counts and sizes to one shared FindResult. SearchTree queues each
 * folder's sub-folders before searching it, and the OnNewPath callback can stop the search between
 * folders, keeping what was gathered.
 */
#include "app/find_file.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <system_error>

#include <fnmatch.h>
#include <sys/stat.h>

namespace app {
namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    // False for a link even when it points to a folder, so SearchTree never descends through a
    // link.
    bool isFolder = false;  // a real folder, not a link to one
    bool isLink = false;
    unsigned attributes = 0;
    std::int64_t size = 0;
};

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// The entries of a folder sorted by name, so results do not depend on the file system.
std::vector<Entry> ListEntries(const std::string& folder) {
    std::vector<Entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // An error opening or stepping the folder ends the listing quietly; the entries already read
    // are kept.
    for (; !ec && it != end; it.increment(ec)) {
        Entry e;
        e.name = it->path().filename().string();
        struct stat own {};
        if (::lstat(it->path().c_str(), &own) != 0)
            continue;
        e.isLink = S_ISLNK(own.st_mode);
        struct stat target = own;
        // A link takes its target's type; a dangling link falls back to its own lstat, is neither
        // folder nor file, and is marked ffSystem.
        if (e.isLink && ::stat(it->path().c_str(), &target) != 0)
            target = own;
        if (S_ISDIR(target.st_mode)) {
            e.attributes |= ffDirectory;
            e.isFolder = !e.isLink;
        } else if (S_ISREG(target.st_mode)) {
            e.attributes |= ffArchive;
            e.size = static_cast<std::int64_t>(target.st_size);
        } else {
            e.attributes |= ffSystem;
        }
        if (!e.name.empty() && e.name[0] == '.')
            e.attributes |= ffHidden;
        if ((target.st_mode & S_IWUSR) == 0)
            e.attributes |= ffReadOnly;
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

bool Listed(const Entry& e, unsigned mask) {
    // An entry is refused when it carries a restricted flag the mask lacks; a hidden file
    // (ffHidden|ffArchive) against a mask of ffArchive leaves ffHidden, so it is not listed.
    // ffReadOnly and ffArchive never restrict.
    const unsigned restricted = ffHidden | ffSystem | ffVolumeID | ffDirectory;
    return (e.attributes & restricted & ~mask) == 0;
}

// Lists the folder's matching entries; false when the caller stopped the search.
bool SearchFolder(const FindRequest& request, const std::string& folder, FindResult& result) {
    const std::string path = WithSlash(folder);
    if (request.OnNewPath && !request.OnNewPath(path))
        return false;
    for (const Entry& e : ListEntries(path)) {
        if (!Listed(e, request.Attributes) || !MatchesFilter(e.name, request.Filter))
            continue;
        result.Files.push_back(path + e.name);
        // Only an exact ffDirectory counts as a folder; a folder that is also hidden or read-only
        // is counted among the files.
        if (e.attributes == ffDirectory) {
            ++result.FolderCount;
        } else {
            ++result.FileCount;
        }
        result.TotalSize += e.size;
    }
    return true;
}

void SearchTree(const FindRequest& request, FindResult& result) {
    // Each folder is listed twice: here for its sub-folders, then in SearchFolder. A stop from
    // OnNewPath ends the whole tree.
    std::deque<std::string> queue{WithSlash(request.Directory)};
    while (!queue.empty()) {
        const std::string folder = queue.front();
        for (const Entry& e : ListEntries(folder)) {
            if (e.isFolder)
                queue.push_back(folder + e.name + "/");
        }
        if (!SearchFolder(request, folder, result))
            return;
        queue.pop_front();
    }
}

}  // namespace

bool MatchesFilter(const std::string& name, const std::string& filter) {
    // These cases return early, so names without a dot still match "*.*", which fnmatch would
    // refuse.
    if (filter.empty() || filter == "*.*" || filter == "*")
        return true;
    // FNM_NOESCAPE makes a backslash literal.
    return ::fnmatch(filter.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

FindResult TFindFile::Execute(const FindRequest& request) const {
    FindResult result;
    if (request.Directory.empty())
        return result;
    if (request.Recurse) {
        SearchTree(request, result);
    } else {
        SearchFolder(request, request.Directory, result);
    }
    return result;
}

}  // namespace app
