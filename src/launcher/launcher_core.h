#pragma once

#include <filesystem>
#include <string>

namespace launcher {

// The main program and a pending replacement, both in the launcher's folder.
inline constexpr const char* kMainProgram = "Tarvolen";
inline constexpr const char* kPendingProgram = "Tarvolen132";

enum class PendingResult {
    None,     // no pending file
    Applied,  // the pending file replaced the main program
    Refused,  // the pending file is not safe to run; left where it is
    Failed,   // the rename failed; the installed program stays
};

// Why a pending file may not be run, empty when it may: a regular file (not a link), owned
// by the running user or root, executable by its owner, writable by nobody else.
std::string PendingFileProblem(const std::filesystem::path& pending);

// Moves a pending new version over the main program in one rename, so that there is always
// a program to start.
PendingResult ApplyPendingUpdate(const std::filesystem::path& folder);

// Starts the main program of the folder with no arguments and does not wait for it.
bool StartMainProgram(const std::filesystem::path& folder);

// The launcher's whole work: put a pending version in place, then start the main program.
void RunLauncher(const std::filesystem::path& folder);

}  // namespace launcher
