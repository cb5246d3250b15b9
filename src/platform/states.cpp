#include "platform/states.h"

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"

namespace platform {

std::string LookupState(const std::string& text, const std::filesystem::path& statesFile) {
    const Lines lines = LoadFileToList(statesFile);
    const std::string key = AsciiUpper(text);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        if (AsciiUpper(lines[i]) == key)
            return i + 1 < lines.size() ? lines[i + 1] : text;
    }
    return text;
}

}  // namespace platform
