#include "platform/zip/zip_archive.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"
#include "support/zip_bytes.h"

namespace platform::zip {
namespace {
namespace fs = std::filesystem;

// Each archive holds a good member and one that lies or is damaged: the bad one reads as
// nothing (no allocation of what it claims), the good one still reads.
TEST(ZipReader, MembersThatLieOrAreDamagedReadAsNothing) {
    support::TempFolder temp;
    struct Case {
        const char* what;
        support::RawMember bad;
    };
    const std::vector<Case> cases = {
        {"claims 1 TB", {"s.sub", "tiny", std::uint64_t{1} << 40}},
        {"claims 3 GB", {"s.sub", "tiny", std::uint64_t{3} << 30}},
        {"claims more than it holds", {"s.sub", "0123456789", 50}},
        {"claims less than it holds", {"s.sub", "0123456789", 4}},
        {"compressed size past the file", {"s.sub", "0123456789", std::nullopt, 1000000}},
        {"wrong checksum", {"s.sub", "0123456789", std::nullopt, std::nullopt, true}},
    };
    for (const Case& c : cases) {
        const fs::path path = temp.path() / "s.dat";
        support::WriteFile(path, support::RawZip({{"s.cat", "fine"}, c.bad}));
        const ZipReader reader(path);
        ASSERT_EQ(reader.EntryCount(), 2) << c.what;
        EXPECT_EQ(reader.ReadEntry(0), std::optional<std::string>("fine")) << c.what;
        EXPECT_EQ(reader.ReadEntry(1), std::nullopt) << c.what;

        // Extraction skips it too.
        const fs::path out = temp.path() / "out";
        fs::create_directories(out);
        EXPECT_EQ(ExtractMembers(path, out, nullptr, Extract::Scratch), 1) << c.what;
        EXPECT_FALSE(fs::exists(out / "s.sub")) << c.what;
        fs::remove_all(out);
    }
}

TEST(ZipReader, TruncatedOrForeignFilesOpenEmpty) {
    support::TempFolder temp;
    const std::string whole = support::RawZip({{"s.sub", std::string(300, 'x')}});
    for (const std::string& bytes :
         {whole.substr(0, whole.size() / 2), std::string("not a zip"), std::string()}) {
        support::WriteFile(temp.path() / "t.dat", bytes);
        const ZipReader reader(temp.path() / "t.dat");
        EXPECT_EQ(reader.EntryCount(), 0);
        EXPECT_EQ(reader.ReadEntry(0), std::nullopt);
    }
    fs::create_directories(temp.path() / "dir.dat");
    EXPECT_EQ(CountEntries(temp.path() / "dir.dat"), 0);
}

// Small archives are read into memory before they are opened, large ones from the file:
// both read back what was written.
TEST(ZipReader, SmallAndLargeArchivesReadTheSame) {
    support::TempFolder temp;
    std::string noise(std::size_t{3} << 20, '\0');
    std::uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    for (const std::size_t size : {std::size_t{1000}, noise.size()}) {
        const fs::path path = temp.path() / ("n" + std::to_string(size) + ".dat");
        WriteArchive(path, {{"s.sub", "step"}, {"s.cat", noise.substr(0, size)}});
        const ZipReader reader(path);
        ASSERT_EQ(reader.EntryCount(), 2) << size;
        EXPECT_EQ(reader.EntryName(1), "s.cat");
        EXPECT_EQ(reader.ReadEntry(0), std::optional<std::string>("step"));
        EXPECT_EQ(reader.ReadEntry(1), std::optional<std::string>(noise.substr(0, size)));
    }
    EXPECT_GT(fs::file_size(temp.path() / ("n" + std::to_string(noise.size()) + ".dat")),
              std::uintmax_t{1} << 20);
}

TEST(ZipReader, LimitsBoundEachMemberAndTheWholeArchive) {
    support::TempFolder temp;
    const fs::path path = temp.path() / "a.dat";
    // Deflated members: a run of zeros packs to a few bytes and unpacks to its full size.
    WriteArchive(path, {{"big", std::string(101, '\0')},
                        {"a", std::string(100, '\0')},
                        {"b", std::string(60, 'b')},
                        {"c", std::string(40, 'c')}});
    const ZipReader reader(path, ReadLimits{100, 150});
    EXPECT_EQ(reader.ReadEntry(0), std::nullopt);  // over the member limit
    EXPECT_EQ(reader.ReadEntry(1)->size(), 100u);
    EXPECT_EQ(reader.ReadEntry(2), std::nullopt);  // would pass the archive's total
    EXPECT_EQ(reader.ReadEntry(3), std::optional<std::string>(std::string(40, 'c')));

    // The default limits stop a small archive that unpacks to more than a member may hold.
    const fs::path bomb = temp.path() / "bomb.dat";
    WriteArchive(bomb, {{"s.sub", std::string((std::size_t{16} << 20) + 1, '\0')}});
    EXPECT_LT(fs::file_size(bomb), 100000u);
    EXPECT_EQ(ZipReader(bomb).ReadEntry(0), std::nullopt);
}

}  // namespace
}  // namespace platform::zip
