#include "platform/zip/zip_archive.h"

#include <filesystem>
#include <random>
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

void Put16(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Where each directory record of an archive begins, from its end record (no comment).
std::vector<std::size_t> DirectoryRecords(const std::string& zip) {
    const auto get = [&zip](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(zip[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const std::size_t end = zip.size() - 22;
    std::vector<std::size_t> records;
    std::size_t at = get(end + 16, 4);
    for (std::uint32_t i = 0; i < get(end + 10, 2); ++i) {
        records.push_back(at);
        at += 46 + get(at + 28, 2) + get(at + 30, 2) + get(at + 32, 2);
    }
    return records;
}

// The count taken from an archive's directory is the count the archive library opens it
// with, for every layout and every damage; archives laid out the plain way are counted from
// the directory, the others by the library.
TEST(ZipReader, EntryCountsFromTheDirectoryAgreeWithTheLibrary) {
    support::TempFolder temp;
    const fs::path path = temp.path() / "c.dat";
    const auto library = [&path](const std::string& bytes) {
        support::WriteFile(path, bytes);
        return ZipReader(path).EntryCount();
    };
    const auto check = [&](const std::string& bytes, const std::string& what) {
        const std::int64_t want = library(bytes);
        EXPECT_EQ(CountEntries(path), want) << what;
        if (const auto counted = DirectoryEntryCount(bytes)) {
            EXPECT_EQ(*counted, want) << what;
        }
    };

    WriteArchive(path, {{"s.sub", "step"}, {"s.1", std::string(200, 'a')}, {"s.cat", "x"}});
    const std::string made = platform::LoadFileToString(path);
    const std::string raw = support::RawZip({{"s.sub", "step"}, {"s.cod", "<a>"}, {"s.1", "1"}});

    struct Layout {
        const char* what;
        std::string bytes;
        bool plain;  // counted from the directory
    };
    std::vector<Layout> layouts = {
        {"written by the library", made, true},
        {"stored members", raw, true},
        {"no entries", support::RawZip({}), true},
        {"empty file", "", false},
    };
    {
        std::string z = raw;
        Put16(z, z.size() - 2, 5);
        layouts.push_back({"a comment", z + "hello", true});
        layouts.push_back({"a comment cut short", z + "hel", false});
    }
    {
        std::string z = raw;
        for (const std::size_t r : DirectoryRecords(z))
            Put16(z, r + 8, 0x0800);
        layouts.push_back({"UTF-8 flag, ASCII names", z, true});
    }
    {
        std::string z = support::RawZip({{"s.\xff", "step"}});
        Put16(z, DirectoryRecords(z)[0] + 8, 0x0800);
        layouts.push_back({"UTF-8 flag, a name that is not UTF-8", z, false});
        z = support::RawZip({{"s.\xd0\xb1", "step"}});
        Put16(z, DirectoryRecords(z)[0] + 8, 0x0800);
        layouts.push_back({"UTF-8 flag, a UTF-8 name", z, false});
    }
    {
        std::string z = raw;
        Put16(z, DirectoryRecords(z)[1] + 10, 99);
        layouts.push_back({"AES method without its field", z, false});
    }
    layouts.push_back(
        {"ZIP64 sizes", support::RawZip({{"s.sub", "tiny", std::uint64_t{1} << 40}}), false});
    {
        // A stored member holding an end record of its own, near the archive's end.
        const std::string fakeEnd = raw.substr(raw.size() - 22);
        layouts.push_back(
            {"a second end record", support::RawZip({{"s.sub", "step"}, {"s.1", fakeEnd}}), false});
    }
    {
        std::string z = raw;
        Put16(z, z.size() - 22 + 4, 1);
        layouts.push_back({"another disk", z, false});
        z = raw;
        Put16(z, z.size() - 22 + 8, 2);
        layouts.push_back({"counts of the disk and the whole differ", z, false});
        z = raw;
        Put16(z, z.size() - 22 + 10, 2);
        Put16(z, z.size() - 22 + 8, 2);
        layouts.push_back({"a record left over in the directory", z, false});
        z = raw;
        Put16(z, z.size() - 22 + 10, 4);
        Put16(z, z.size() - 22 + 8, 4);
        layouts.push_back({"more records stated than there are", z, false});
    }
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        check(layout.bytes, layout.what);
        EXPECT_EQ(DirectoryEntryCount(layout.bytes).has_value(), layout.plain);
    }
    EXPECT_EQ(library(made), 3);
    EXPECT_EQ(library(layouts[2].bytes), 0);

    // Every length cut from the end, and random damage to the directory and the end record.
    std::mt19937 random(4711);
    const char telling[] = {'\0', '\x01', '\x02', '\x05', '\x06', '\x07', 'P', 'K', '\xff'};
    for (const std::string* base : {&made, &raw}) {
        for (std::size_t n = 0; n < base->size(); ++n)
            check(base->substr(0, n), "cut to " + std::to_string(n));
        const std::size_t from = DirectoryRecords(*base)[0];
        for (int trial = 0; trial < 1500; ++trial) {
            std::string z = *base;
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int k = 0; k < changes; ++k) {
                const std::size_t at = from + random() % (z.size() - from);
                z[at] = random() % 2 ? telling[random() % sizeof telling]
                                     : static_cast<char>(random() % 256);
            }
            check(z, "trial " + std::to_string(trial));
        }
    }
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// Archives whose end records lie about the edges of the file's tail that the library
// searches for them: 65,558 bytes before the end of a longer file, the whole of a shorter
// one. Where one record lies just inside the edge and another past it, a reader that stops
// a byte short of the library sees only the second and counts what the library does not.
TEST(ZipReader, EntryCountsAgreeWithTheLibraryAtTheEdgesOfTheEndRecordSearch) {
    support::TempFolder temp;
    const fs::path path = temp.path() / "e.dat";
    const auto library = [&path](const std::string& bytes) {
        support::WriteFile(path, bytes);
        return ZipReader(path).EntryCount();
    };
    const std::string one = support::RawZip({{"s.sub", "step"}});
    const std::size_t members = one.size() - 22;  // the member and its directory record
    const std::size_t record = DirectoryRecords(one)[0];
    const std::string empty = support::RawZip({});
    // The member, its directory and its end record, as they read at `at` in a file.
    const auto placed = [&](std::size_t at) {
        std::string z = one;
        Put32(z, record + 42, static_cast<std::uint32_t>(at));
        Put32(z, members + 16, static_cast<std::uint32_t>(at + record));
        return z;
    };
    enum class Kind {
        Alone,                   // the member's end record, nothing else
        ThenEmpty,               // the member's end record, an empty one later
        EmptyThen,               // an empty end record, the member's later
        EmptyThenBroken,         // the same, the member's local header damaged
        LocatorEmptyThenBroken,  // the same, a ZIP64 locator's mark before the empty record
    };
    // The first end record at `first` in a file of `length` bytes.
    const auto make = [&](std::size_t length, std::size_t first, Kind kind) {
        std::string z(length, '\0');
        const auto put = [&z](std::size_t at, const std::string& bytes) {
            z.replace(at, bytes.size(), bytes);
        };
        if (kind == Kind::Alone || kind == Kind::ThenEmpty) {
            put(first - members, placed(first - members));
            if (kind == Kind::ThenEmpty)
                put(length - 40, empty);
            return z;
        }
        put(first, empty);
        const std::size_t at = first + 100;
        put(at, placed(at));
        if (kind != Kind::EmptyThen)
            z[at] = 'X';
        if (kind == Kind::LocatorEmptyThenBroken)
            put(first - 20, "PK\x06\x07");
        return z;
    };
    struct Edge {
        std::size_t length;
        std::size_t first;
    };
    std::vector<Edge> edges;
    for (std::size_t back = 65556; back <= 65560; ++back)
        edges.push_back({back + 200, 200});
    // Around the length where the library starts leaving room for a ZIP64 locator.
    for (const std::size_t length : {65577, 65578, 65579})
        for (const std::size_t first : {0, 19, 20, 21})
            edges.push_back({length, first});
    for (const Edge& edge : edges) {
        for (const Kind kind : {Kind::Alone, Kind::ThenEmpty, Kind::EmptyThen,
                                Kind::EmptyThenBroken, Kind::LocatorEmptyThenBroken}) {
            const bool memberFirst = kind == Kind::Alone || kind == Kind::ThenEmpty;
            if ((memberFirst && edge.first < members) ||
                (kind == Kind::LocatorEmptyThenBroken && edge.first < 20)) {
                continue;
            }
            const std::string bytes = make(edge.length, edge.first, kind);
            const std::string what = "length " + std::to_string(edge.length) + ", end record " +
                                     std::to_string(edge.length - edge.first) +
                                     " bytes back, kind " + std::to_string(static_cast<int>(kind));
            const std::int64_t want = library(bytes);
            EXPECT_EQ(CountEntries(path), want) << what;
            if (const auto counted = DirectoryEntryCount(bytes)) {
                EXPECT_EQ(*counted, want) << what;
            }
            if (kind == Kind::Alone) {
                // The edge itself: the library finds a record at most 65,558 bytes back.
                EXPECT_EQ(want, edge.length - edge.first <= 65558 ? 1 : 0) << what;
            }
        }
    }
}

}  // namespace
}  // namespace platform::zip
