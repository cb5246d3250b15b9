#pragma once

#include <filesystem>
#include <string_view>

namespace sitedb {

// The run's temporary folder: program folder + "Temp" + the session number as five digits.
std::filesystem::path SessionTempDirPath(const std::filesystem::path& appFolder, int sessionNumber);
// Whether a folder name is exactly "Temp" followed by five digits.
bool IsSessionTempName(std::string_view name);

// Start-up: removes the files of leftover "Temp" + five digits folders of earlier runs
// (links are removed, never followed) and those folders, then creates this run's folder.
// Raises IoError when the folder cannot be created.
std::filesystem::path CreateSessionTempDir(const std::filesystem::path& appFolder,
                                           int sessionNumber);
// Removes the leftover folders, keeping `keep` (empty: none kept).
void SweepSessionTempDirs(const std::filesystem::path& appFolder,
                          const std::filesystem::path& keep = {});
// Exit: removes this run's folder and its files.
void RemoveSessionTempDir(const std::filesystem::path& appFolder,
                          const std::filesystem::path& sessionTempDir);
// Deletes every file directly in the folder (links themselves, never their targets).
void ClearTempFolder(const std::filesystem::path& folder);

}  // namespace sitedb
