#pragma once

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/date_time.h"

namespace platform {

// Last-write time as local date-time; 0 when the file is missing or unreadable.
DateTime FileDateTime(const std::filesystem::path& path);
// Size in bytes, -1 when no such file exists.
std::int64_t GetFileSize(const std::filesystem::path& path);
// Creates every missing folder along the path; raises IoError when one cannot be made.
// New folders get the given mode (before the umask).
void ForceDirs(const std::filesystem::path& path, mode_t mode = 0755);
// Deletes every file in the folder and below it, then the folder itself; subfolders stay
// (emptied of files) as the folder's users expect. Links are removed, never followed.
// Refuses (returns false, touches nothing) an empty path and one that is not strictly
// inside `container`.
bool DeleteFolder(const std::filesystem::path& path, const std::filesystem::path& container);
// Whether `path` lies strictly inside `container` (after making both absolute and normal).
bool IsStrictlyInside(const std::filesystem::path& path, const std::filesystem::path& container);

}  // namespace platform
