#include "launcher/launcher_core.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

extern char** environ;

namespace launcher {
namespace fs = std::filesystem;

std::string PendingFileProblem(const fs::path& pending) {
    struct stat st {};
    if (::lstat(pending.c_str(), &st) != 0)
        return "missing";
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (st.st_uid != ::getuid() && st.st_uid != 0)
        return "owned by another user";
    if ((st.st_mode & S_IXUSR) == 0)
        return "not executable";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "writable by others";
    return {};
}

PendingResult ApplyPendingUpdate(const fs::path& folder) {
    const fs::path pending = folder / kPendingProgram;
    struct stat st {};
    if (::lstat(pending.c_str(), &st) != 0)
        return PendingResult::None;
    if (!PendingFileProblem(pending).empty())
        return PendingResult::Refused;
    const fs::path main = folder / kMainProgram;
    if (std::rename(pending.c_str(), main.c_str()) != 0)
        return PendingResult::Failed;
    return PendingResult::Applied;
}

bool StartMainProgram(const fs::path& folder) {
    const std::string program = (folder / kMainProgram).string();
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

void RunLauncher(const fs::path& folder) {
    ApplyPendingUpdate(folder);  // whatever happened, a program is there to start
    StartMainProgram(folder);
}

}  // namespace launcher
