#include "platform/files/file_helpers.h"

#include <cmath>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/io_error.h"
#include "support/temp_folder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

TEST(ForceDirs, CreatesEveryMissingFolderAndRefusesFiles) {
    support::TempFolder temp;
    const fs::path deep = temp.path() / "a" / "b" / "c";
    ForceDirs(deep);
    EXPECT_TRUE(fs::is_directory(deep));
    ForceDirs(deep);  // existing path is fine

    support::WriteFile(temp.path() / "file", "x");
    EXPECT_THROW(ForceDirs(temp.path() / "file" / "sub"), IoError);

    ForceDirs(temp.path() / "private", 0700);
    EXPECT_EQ(fs::status(temp.path() / "private").permissions() & fs::perms::all,
              fs::perms::owner_all);
}

TEST(DeleteFolder, RemovesFilesKeepsSubfoldersAndRefusesOutsiders) {
    support::TempFolder temp;
    const fs::path products = temp.path() / "Products";
    const fs::path company = products / "Acme";
    support::WriteFile(company / "Company.dat", "x");
    support::WriteFile(company / ".hidden", "x");
    support::WriteFile(company / "App" / "Program.dat", "x");
    support::WriteFile(temp.path() / "outside.txt", "keep");
    fs::create_symlink(temp.path(), company / "App" / "link-to-top");

    // Refusals touch nothing.
    EXPECT_FALSE(DeleteFolder("", products));
    EXPECT_FALSE(DeleteFolder(products, products));
    EXPECT_FALSE(DeleteFolder(products / "Acme" / ".." / "..", products));
    EXPECT_FALSE(DeleteFolder(temp.path(), products));
    EXPECT_TRUE(fs::exists(company / "Company.dat"));

    EXPECT_TRUE(DeleteFolder(company, products));
    EXPECT_FALSE(fs::exists(company / "Company.dat"));
    EXPECT_FALSE(fs::exists(company / ".hidden"));
    EXPECT_FALSE(fs::exists(company / "App" / "Program.dat"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(company / "App" / "link-to-top")));
    EXPECT_TRUE(fs::is_directory(company / "App")) << "subfolders stay, emptied of files";
    EXPECT_TRUE(fs::exists(temp.path() / "outside.txt")) << "a link was followed";

    // A folder without subfolders goes entirely.
    support::WriteFile(products / "Solo" / "x", "x");
    EXPECT_TRUE(DeleteFolder(products / "Solo", products));
    EXPECT_FALSE(fs::exists(products / "Solo"));
}

TEST(FileFacts, SizeAndDate) {
    support::TempFolder temp;
    support::WriteFile(temp.path() / "f.txt", "12345");
    EXPECT_EQ(GetFileSize(temp.path() / "f.txt"), 5);
    EXPECT_EQ(GetFileSize(temp.path() / "missing"), -1);
    EXPECT_EQ(GetFileSize(temp.path()), -1);
    EXPECT_EQ(FileDateTime(temp.path() / "missing"), 0.0);
    const DateTime now = LocalDateTime(std::time(nullptr));
    EXPECT_LT(std::fabs(FileDateTime(temp.path() / "f.txt") - now), 1.0 / 24);
}

TEST(DateTimeNumbers, DaysSince1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2004, 3, 5), 38051.0);
    const CivilDate d = DecodeDate(38051.75);
    EXPECT_EQ(d.year, 2004);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 5);
    EXPECT_FALSE(IsValidDate(2003, 2, 29));
    EXPECT_TRUE(IsValidDate(2004, 2, 29));
}

TEST(DateTimeNumbers, DayNumberAndFraction) {
    const struct {
        DateTime value;
        int year, month, day, hour, minute, second, ms;
    } cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},  // the day counts back, the fraction forward
        {45488.5, 2024, 7, 15, 12, 0, 0, 0},
        {45488.0 + 86399.9992 / 86400, 2024, 7, 15, 23, 59, 59, 999},
        {45488.0 + 86399.9999 / 86400, 2024, 7, 16, 0, 0, 0, 0},  // never "24:00"
        // Before 1899 the end of a day is the next day's midnight too.
        {-1.9999999999, 1899, 12, 30, 0, 0, 0, 0},
        {-1.99999999999, 1899, 12, 30, 0, 0, 0, 0},
        {-0.99999999999, 1899, 12, 31, 0, 0, 0, 0},
        {-2.9999999999, 1899, 12, 29, 0, 0, 0, 0},
        {-400.9999999999, 1898, 11, 26, 0, 0, 0, 0},
        {-1.9999999, 1899, 12, 29, 23, 59, 59, 991},
        {45488.0 + (36000 - 0.0001) / 86400, 2024, 7, 15, 10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const CivilDateTime t = DecodeDateTime(c.value);
        EXPECT_EQ(t.date.year, c.year) << c.value;
        EXPECT_EQ(t.date.month, c.month) << c.value;
        EXPECT_EQ(t.date.day, c.day) << c.value;
        EXPECT_EQ(t.hour, c.hour) << c.value;
        EXPECT_EQ(t.minute, c.minute) << c.value;
        EXPECT_EQ(t.second, c.second) << c.value;
        EXPECT_EQ(t.millisecond, c.ms) << c.value;
    }
}

}  // namespace
}  // namespace platform
