#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/atomic_file.h"

namespace platform {

using Lines = std::vector<std::string>;

// Whole files. Readers never fail: a missing or unreadable file gives empty text. Paths are
// found ignoring ASCII case; a writer keeps an existing file's spelling.
std::string LoadFileToString(const std::filesystem::path& path);
std::string LoadFileAsString(const std::filesystem::path& path);
// The same read for callers that must tell a missing or unreadable file from an empty one:
// raises IoError (with the reason) unless the path is a regular file read whole.
std::string ReadFileOrThrow(const std::filesystem::path& path);
void SaveStringToFile(const std::filesystem::path& path, std::string_view text,
                      FileMode mode = FileMode::Normal);

// Lines are split at CR LF; a CR alone is dropped, an LF without a CR stays in the line,
// and no empty last line results.
Lines SplitLines(std::string_view text);
Lines LoadFileToList(const std::filesystem::path& path);
std::string JoinLines(const Lines& lines);  // CR LF between lines, none after the last
void SaveListToFile(const std::filesystem::path& path, const Lines& lines,
                    FileMode mode = FileMode::Normal);

// The text after the first ">" up to the next "<", every further ">" left out.
std::string TagInnerText(std::string_view line);
// Containment after upper-casing ASCII letters only; an empty needle is never contained.
bool ContainsNoCase(std::string_view text, std::string_view needle);
// 1-based position of the first such occurrence, -1 when none.
long PosNoCase(std::string_view text, std::string_view needle);

// The value line "<Tag>value</Tag>". CR and LF are left out of the value: either would end
// the line, and what follows would be read as a line of its own.
std::string TagLine(std::string_view tag, std::string_view value);

}  // namespace platform
