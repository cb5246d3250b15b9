#pragma once

#include <filesystem>

namespace platform {

// The path as it is spelled on disk, matching every part that does not exist as written
// ignoring ASCII case. Parts that match nothing keep the given spelling, so a new file is
// created with the name the caller gave, inside the folder that already exists.
std::filesystem::path FindPathIgnoringCase(const std::filesystem::path& path);

// Whether two names are equal ignoring ASCII case.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace platform
