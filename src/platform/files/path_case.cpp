#include "platform/files/path_case.h"

#include "platform/text/ascii_case.h"

#include <dirent.h>
#include <string>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {

// The first entry of the folder, in the order the folder lists them, whose name equals `name`
// ignoring ASCII case; empty when none. Read straight from the folder: a large folder (the
// site archives) is scanned without a path object per entry.
std::string FindEntryIgnoringCase(const fs::path& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        if (EqualsNoCase(entryName, name)) {
            found = entryName;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

fs::path FindPathIgnoringCase(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || fs::exists(fs::symlink_status(path, ec)))
        return path;

    fs::path result;
    bool matching = true;  // once a part is missing, the rest cannot exist either
    for (const fs::path& part : path) {
        if (result.empty()) {
            result = part;
            continue;
        }
        fs::path exact = result / part;
        if (!matching || fs::exists(fs::symlink_status(exact, ec))) {
            result = exact;
            continue;
        }
        const std::string found = FindEntryIgnoringCase(result, part.native());
        if (found.empty()) {
            matching = false;
            result = exact;
        } else {
            result /= found;
        }
    }
    return result;
}

}  // namespace platform
