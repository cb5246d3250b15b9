#include "platform/files/path_case.h"

#include "platform/text/ascii_case.h"

#include <string>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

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
        const std::string name = part.string();
        fs::path found;
        const fs::path folder = result;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (EqualsNoCase(it->path().filename().string(), name)) {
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
