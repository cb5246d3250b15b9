#pragma once

#include <filesystem>
#include <string_view>

#include "platform/text/ascii_case.h"

namespace platform {

// The path as it is spelled on disk, matching every part that does not exist as written
// ignoring ASCII case. Parts that match nothing keep the given spelling, so a new file is
// created with the name the caller gave, inside the folder that already exists.
std::filesystem::path FindPathIgnoringCase(const std::filesystem::path& path);

// Whether two names are equal ignoring ASCII case.
inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return EqualsNoCase(a, b);
}

}  // namespace platform
