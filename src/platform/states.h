#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The value that "states.dat" (key and value line pairs) gives the text, compared ignoring
// ASCII case; the text unchanged when the file or the key is missing.
std::string LookupState(const std::string& text, const std::filesystem::path& statesFile);

}  // namespace platform
