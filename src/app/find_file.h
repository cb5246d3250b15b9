#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

// Entry attributes of a search; an entry that is hidden (its name starts with "."), a system
// entry (neither a plain file nor a folder), or a folder is listed only when the request
// asks for that attribute. Plain files are always listed.
enum FindAttribute : unsigned {
    ffReadOnly = 1,
    ffHidden = 2,
    ffSystem = 4,
    ffVolumeID = 8,
    ffDirectory = 16,
    ffArchive = 32,
};

struct FindRequest {
    std::string Directory;       // the folder to search; empty gives no result
    std::string Filter = "*.*";  // name pattern, matched ignoring case
    bool Recurse = false;        // search the sub-folders too, breadth first
    unsigned Attributes = ffReadOnly | ffHidden | ffSystem | ffArchive;
    // Called with each folder before it is searched; returning false stops the search.
    std::function<bool(const std::string& path)> OnNewPath;
};

struct FindResult {
    std::vector<std::string> Files;  // full paths, in search order, sorted within a folder
    int FolderCount = 0;
    int FileCount = 0;
    std::int64_t TotalSize = 0;
};

// The program's one file finder. Every search stands on its own: nothing of one request
// carries over to the next. Links to folders are listed but never searched.
class TFindFile {
  public:
    FindResult Execute(const FindRequest& request) const;
};

// Whether a name matches a pattern of "*" and "?", ignoring ASCII case; "*.*" matches all.
bool MatchesFilter(const std::string& name, const std::string& filter);

}  // namespace app
