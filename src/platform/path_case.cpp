#include "platform/path_case.h"

#include <string>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
}  // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

fs::path FindPathIgnoringCase(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || fs::exists(fs::symlink_status(path, ec))) return path;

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
        const std::string name = part.string();
        fs::path found;
        const fs::path folder = result;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (SameNameIgnoringCase(it->path().filename().string(), name)) {
                found = it->path();
                break;
            }
        }
        if (found.empty()) {
            matching = false;
            result = exact;
        } else {
            result = found;
        }
    }
    return result;
}

}  // namespace platform
