/*
 * Manages per-run scratch folders under the program folder whose names are "Temp" plus five
 * digits. The path comes from the session number. Creating a run's folder first sweeps every
 * folder of that name shape, then makes the new one; exit deletes it. The sweep collects its
 * matches before deleting any, so nothing is removed while the directory is still being iterated.
 * ClearTempFolder works inside one folder instead, unlinking the non-folder entries directly in
 * it.
 */
#include "sitedb/update/session_temp.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/files/file_helpers.h"

namespace sitedb {
namespace fs = std::filesystem;

fs::path SessionTempDirPath(const fs::path& appFolder, int sessionNumber) {
    char digits[16];
    // The double modulo keeps the number in 0..99999 even when it is negative: -7 % 100000 is -7,
    // plus 100000 gives 99993, so the name is "Temp99993"; 123456 gives "Temp23456".
    std::snprintf(digits, sizeof digits, "%05d", ((sessionNumber % 100000) + 100000) % 100000);
    return appFolder / (std::string("Temp") + digits);
}

bool IsSessionTempName(std::string_view name) {
    if (name.size() != 9 || name.substr(0, 4) != "Temp")
        return false;
    for (const char c : name.substr(4)) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

void SweepSessionTempDirs(const fs::path& appFolder, const fs::path& keep) {
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(appFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsSessionTempName(it->path().filename().string()))
            continue;
        // A link is skipped even when it points at a folder, so the sweep never deletes through a
        // link.
        if (it->is_symlink(ec) || !it->is_directory(ec))
            continue;
        // Only file names are compared, so `keep` may be passed as a full path.
        if (!keep.empty() && it->path().filename() == keep.filename())
            continue;
        leftovers.push_back(it->path());
    }
    for (const fs::path& folder : leftovers)
        platform::DeleteFolder(folder, appFolder);
}

fs::path CreateSessionTempDir(const fs::path& appFolder, int sessionNumber) {
    const fs::path dir = SessionTempDirPath(appFolder, sessionNumber);
    // A leftover folder carrying this run's own number matches the sweep too, so the run always
    // starts from a freshly created folder.
    SweepSessionTempDirs(appFolder);
    platform::ForceDirs(dir, 0700);
    return dir;
}

void RemoveSessionTempDir(const fs::path& appFolder, const fs::path& sessionTempDir) {
    platform::DeleteFolder(sessionTempDir, appFolder);
}

void ClearTempFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec))
        return;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Plain files and links, including links to folders, are collected; real subfolders are
        // left untouched, and unlink removes a link itself rather than its target.
        if (it->is_symlink(ec) || !it->is_directory(ec))
            files.push_back(it->path());
    }
    for (const fs::path& file : files)
        ::unlink(file.c_str());  // a file that resists stays
}

}  // namespace sitedb
