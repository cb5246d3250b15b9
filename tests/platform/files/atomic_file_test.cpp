#include "platform/files/atomic_file.h"

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

std::size_t FilesIn(const fs::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndRaises) {
    support::TempFolder temp;
    const fs::path path = temp.path() / "Prefs.ini";
    SaveStringToFile(path, "previous content");

    // A disk that fills up after 5000 bytes.
    std::size_t written = 0;
    WriteFunction failing = [&](int fd, const void* data, std::size_t n) -> ssize_t {
        if (written + n > 5000) {
            errno = ENOSPC;
            return -1;
        }
        written += n;
        return ::write(fd, data, n);
    };
    try {
        WriteFileAtomic(path, std::string(20000, 'x'), FileMode::Normal, failing);
        FAIL() << "no error raised";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_NE(e.reason().find("No space"), std::string::npos) << e.reason();
    }
    EXPECT_EQ(LoadFileToString(path), "previous content");
    EXPECT_EQ(FilesIn(temp.path()), 1u) << "the temporary file was left behind";
}

TEST(AtomicWrite, ShortWritesAreCompleted) {
    support::TempFolder temp;
    WriteFunction dribbling = [](int fd, const void* data, std::size_t n) -> ssize_t {
        return ::write(fd, data, std::min<std::size_t>(n, 7));
    };
    const std::string text(9000, 'q');
    WriteFileAtomic(temp.path() / "f", text, FileMode::Normal, dribbling);
    EXPECT_EQ(LoadFileToString(temp.path() / "f"), text);
}

TEST(AtomicWrite, FileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
    support::TempFolder temp;
    const fs::path path = temp.path() / "big.dat";
    SaveStringToFile(path, "keep me");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveStringToFile(path, std::string(100000, 'z'));
        } catch (const IoError&) {
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not raise";
    EXPECT_EQ(LoadFileToString(path), "keep me");
}

TEST(AtomicWrite, ModesAndLinks) {
    support::TempFolder temp;
    const fs::path secret = temp.path() / "password.dat";
    SaveStringToFile(secret, "a", FileMode::Secret);
    EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const fs::path normal = temp.path() / "kept.txt";
    SaveStringToFile(normal, "a");
    fs::permissions(normal, fs::perms::owner_all);
    SaveStringToFile(normal, "b");
    EXPECT_EQ(fs::status(normal).permissions() & fs::perms::all, fs::perms::owner_all);

    // Writing through a link replaces its target and keeps the link.
    const fs::path link = temp.path() / "link.txt";
    fs::create_symlink(normal, link);
    SaveStringToFile(link, "through");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(LoadFileToString(normal), "through");
}

// The temporary name is short whatever the target's: a name near the 255-byte limit (a file
// named after a long site name) still saves, durable or scratch, and nothing is left behind.
TEST(AtomicWrite, TargetsWithNamesNearTheLimitAreWritten) {
    support::TempFolder temp;
    const fs::path durable = temp.path() / std::string(250, 'd');
    const fs::path scratch = temp.path() / std::string(255, 's');
    WriteFileAtomic(durable, "kept");
    WriteScratchFile(scratch, "scratch");
    WriteScratchFile(scratch, "again");
    EXPECT_EQ(LoadFileToString(durable), "kept");
    EXPECT_EQ(LoadFileToString(scratch), "again");
    EXPECT_EQ(FilesIn(temp.path()), 2u);
}

TEST(AtomicWrite, AFailedScratchWriteLeavesTheOldFileAndRaises) {
    support::TempFolder temp;
    const fs::path path = temp.path() / "s.sub";
    WriteScratchFile(path, "old");
    WriteFunction failing = [](int, const void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    EXPECT_THROW(WriteScratchFile(path, "new", failing), IoError);
    EXPECT_EQ(LoadFileToString(path), "old");
    EXPECT_EQ(FilesIn(temp.path()), 1u);
}

TEST(AtomicWrite, MissingFolderRaises) {
    support::TempFolder temp;
    EXPECT_THROW(SaveStringToFile(temp.path() / "no" / "such" / "file", "x"), IoError);
}

TEST(AtomicWrite, SeveralFilesAreReplacedOnlyWhenAllAreWritten) {
    support::TempFolder temp;
    const fs::path a = temp.path() / "a.dat";
    const fs::path b = temp.path() / "b.dat";
    SaveStringToFile(a, "old a");
    SaveStringToFile(b, "old b");

    // The disk fills up during the second file: neither is replaced, no temporary stays.
    std::size_t written = 0;
    WriteFunction failing = [&](int fd, const void* data, std::size_t n) -> ssize_t {
        if (written + n > 10) {
            errno = ENOSPC;
            return -1;
        }
        written += n;
        return ::write(fd, data, n);
    };
    EXPECT_THROW(
        WriteFilesAtomic({{a, "new a"}, {b, "new b is longer"}}, FileMode::Normal, failing),
        IoError);
    EXPECT_EQ(LoadFileToString(a), "old a");
    EXPECT_EQ(LoadFileToString(b), "old b");
    EXPECT_EQ(FilesIn(temp.path()), 2u);

    WriteFilesAtomic({{a, "new a"}, {b, "new b"}, {temp.path() / "c.dat", ""}});
    EXPECT_EQ(LoadFileToString(a), "new a");
    EXPECT_EQ(LoadFileToString(b), "new b");
    EXPECT_EQ(FilesIn(temp.path()), 3u);
}

}  // namespace
}  // namespace platform
