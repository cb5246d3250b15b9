#include "launcher/launcher_core.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace launcher {
namespace {
namespace fs = std::filesystem;

// A stand-in main program that records who it is and the arguments it got.
std::string RecorderScript(const std::string& name) {
    return "#!/bin/sh\nprintf '%s|%s|%s' '" + name +
           "' \"$#\" \"$*\" > \"$(dirname \"$0\")/started.txt\"\n";
}

void WriteProgram(const fs::path& path, const std::string& content, fs::perms perms) {
    support::WriteFile(path, content);
    fs::permissions(path, perms);
}

std::string WaitForFile(const fs::path& path) {
    for (int i = 0; i < 200; ++i) {
        const std::string text = platform::LoadFileToString(path);
        if (!text.empty())
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return {};
}

constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;

TEST(Launcher, PutsThePendingVersionInPlaceAndStartsItWithoutArguments) {
    support::TempFolder temp;
    const fs::path folder = temp.path();
    fs::copy_file(TARVOLEN_LAUNCHER_BIN, folder / "launcher");
    WriteProgram(folder / kMainProgram, RecorderScript("old"), kExecutable);
    WriteProgram(folder / kPendingProgram, RecorderScript("new"), kExecutable);
    const std::string pendingContent = platform::LoadFileToString(folder / kPendingProgram);

    const std::string command =
        "QT_QPA_PLATFORM=offscreen '" + (folder / "launcher").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(WaitForFile(folder / "started.txt"), "new|0|");
    EXPECT_FALSE(fs::exists(folder / kPendingProgram));
    EXPECT_EQ(platform::LoadFileToString(folder / kMainProgram), pendingContent);
}

TEST(Launcher, RefusesAnUnsafePendingFileAndStartsTheInstalledProgram) {
    struct Case {
        const char* what;
        bool link;
        fs::perms perms;
    } cases[] = {
        {"world-writable", false, kExecutable | fs::perms::others_write},
        {"group-writable", false, kExecutable | fs::perms::group_write},
        {"not executable", false, fs::perms::owner_read | fs::perms::owner_write},
        {"a link", true, kExecutable},
    };
    for (const auto& c : cases) {
        support::TempFolder temp;
        const fs::path folder = temp.path();
        WriteProgram(folder / kMainProgram, RecorderScript("old"), kExecutable);
        if (c.link) {
            WriteProgram(folder / "elsewhere", RecorderScript("new"), kExecutable);
            fs::create_symlink(folder / "elsewhere", folder / kPendingProgram);
        } else {
            WriteProgram(folder / kPendingProgram, RecorderScript("new"), c.perms);
        }
        EXPECT_EQ(ApplyPendingUpdate(folder), PendingResult::Refused) << c.what;
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder / kPendingProgram))) << c.what;
        RunLauncher(folder);
        EXPECT_EQ(WaitForFile(folder / "started.txt"), "old|0|") << c.what;
    }
}

TEST(Launcher, NothingPendingOrNothingAtAll) {
    support::TempFolder temp;
    EXPECT_EQ(ApplyPendingUpdate(temp.path()), PendingResult::None);
    EXPECT_FALSE(StartMainProgram(temp.path()));  // no program: ends quietly
    WriteProgram(temp.path() / kMainProgram, RecorderScript("old"), kExecutable);
    RunLauncher(temp.path());
    EXPECT_EQ(WaitForFile(temp.path() / "started.txt"), "old|0|");
}

}  // namespace
}  // namespace launcher
