#include "platform/files/file_helpers.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/io_error.h"
#include "platform/files/path_case.h"

namespace platform {
namespace fs = std::filesystem;

DateTime FileDateTime(const fs::path& path) {
    struct stat st {};
    if (::stat(FindPathIgnoringCase(path).c_str(), &st) != 0)
        return 0;
    return LocalDateTime(st.st_mtime);
}

std::int64_t GetFileSize(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(FindPathIgnoringCase(path), ec);
    if (ec)
        return -1;
    struct stat st {};
    if (::stat(absolute.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

void ForceDirs(const fs::path& path, mode_t mode) {
    if (path.empty())
        return;
    fs::path current;
    for (const fs::path& part : path) {
        current /= part;
        if (current == current.root_path())
            continue;
        struct stat st {};
        if (::stat(current.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                continue;
            throw IoError(current, "a file of that name is in the way of a folder");
        }
        if (::mkdir(current.c_str(), mode) != 0 && errno != EEXIST) {
            throw IoError(current,
                          std::string("cannot create the folder: ") + std::strerror(errno));
        }
    }
}

bool IsStrictlyInside(const fs::path& path, const fs::path& container) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec).lexically_normal();
    const fs::path c = fs::weakly_canonical(fs::absolute(container, ec), ec).lexically_normal();
    if (ec || p.empty() || c.empty())
        return false;
    auto pi = p.begin();
    for (auto ci = c.begin(); ci != c.end(); ++ci, ++pi) {
        if (ci->empty())
            continue;  // trailing separator of the container
        if (pi == p.end() || *pi != *ci)
            return false;
    }
    for (; pi != p.end(); ++pi) {
        if (!pi->empty() && *pi != "." && *pi != "..")
            return true;
    }
    return false;
}

bool DeleteFolder(const fs::path& path, const fs::path& container) {
    if (path.empty() || !IsStrictlyInside(path, container))
        return false;
    std::error_code ec;
    if (fs::is_symlink(path, ec) || !fs::is_directory(path, ec))
        return false;

    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::none, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_directory(ec))
            files.push_back(it->path());
    }
    for (const auto& file : files)
        ::unlink(file.c_str());  // a file that resists stays
    ::rmdir(path.c_str());       // fails, as intended, while subfolders remain
    return true;
}

}  // namespace platform
