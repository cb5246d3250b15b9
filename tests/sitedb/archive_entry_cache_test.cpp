#include "sitedb/archive_entry_cache.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/site_database.h"
#include "support/temp_folder.h"

namespace sitedb {
namespace {
namespace fs = std::filesystem;

class ArchiveEntryCacheTest : public ::testing::Test {
  protected:
    fs::path sites() const { return home_.path() / "Sites"; }
    fs::path cacheFile() const { return sites() / ArchiveEntryCache::kFileName; }
    fs::path Write(const std::string& name, int entries) {
        std::vector<platform::zip::Member> members;
        for (int i = 0; i < entries; ++i)
            members.push_back({name + "." + std::to_string(i + 1), "step"});
        const fs::path path = sites() / (name + ".dat");
        platform::zip::WriteArchive(path, members);
        return path;
    }
    // The counts one start would take.
    std::int64_t Entries(const fs::path& archive) {
        ArchiveEntryCache cache(cacheFile());
        const std::int64_t n = cache.Entries(archive);
        cache.Save();
        return n;
    }
    // A kept count set to `entries` without touching its stamp: a start that answers with it
    // read the count from the file.
    void Forge(const std::string& archiveName, int entries) {
        platform::Lines lines = platform::LoadFileToList(cacheFile());
        for (std::string& line : lines) {
            if (line.ends_with("\t" + archiveName)) {
                const std::size_t end = line.rfind('\t');
                const std::size_t start = line.rfind('\t', end - 1) + 1;
                line.replace(start, end - start, std::to_string(entries));
            }
        }
        platform::SaveListToFile(cacheFile(), lines);
    }

    void SetUp() override { fs::create_directories(sites()); }
    support::TempFolder home_;
};

TEST_F(ArchiveEntryCacheTest, KeptCountsServeUntilTheArchiveChanges) {
    const fs::path a = Write("a", 2);
    EXPECT_EQ(Entries(a), 2);
    ASSERT_TRUE(fs::exists(cacheFile()));
    Forge("a.dat", 7);
    EXPECT_EQ(Entries(a), 7);  // the archive was not opened

    struct Change {
        const char* what;
        void (*apply)(const fs::path& archive);
    };
    const Change changes[] = {
        {"time",
         [](const fs::path& p) {
             fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
         }},
        {"size",
         [](const fs::path& p) {
             platform::zip::WriteArchive(p, {{"a.1", "longer step"}});
         }},
        {"file replaced, same size and time",
         [](const fs::path& p) {
             const auto time = fs::last_write_time(p);
             const fs::path copy = p.string() + ".new";
             fs::copy_file(p, copy);
             fs::rename(copy, p);
             fs::last_write_time(p, time);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Forge("a.dat", 7);
        ASSERT_EQ(Entries(a), 7);
        c.apply(a);
        EXPECT_EQ(Entries(a), platform::zip::CountEntries(a));
    }
}

TEST_F(ArchiveEntryCacheTest, AFileThatDoesNotReadWholeIsRebuilt) {
    const fs::path a = Write("a", 1);
    const fs::path b = Write("b", 3);
    {
        ArchiveEntryCache cache(cacheFile());
        cache.Entries(a);
        cache.Entries(b);
        cache.Save();
    }
    const std::string good = platform::LoadFileToString(cacheFile());
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string header = good.substr(0, good.find("\r\n"));
    const std::string firstRow = good.substr(good.find("\r\n") + 2);
    const Case cases[] = {
        {"missing", ""},
        {"other header", "Tarvolen archive entries 0" + good.substr(header.size())},
        // Kept while directory counts could differ from the library's.
        {"an earlier program's file", "Tarvolen archive entries 1" + good.substr(header.size())},
        {"a row cut short", good.substr(0, good.rfind('\t'))},
        {"a number that is not one", header + "\r\n12x\t1\t1\t9\ta.dat"},
        {"a negative count",
         header + "\r\n" + firstRow.substr(0, firstRow.find("\r\n")) + "\r\n1\t1\t1\t-4\tb.dat"},
        {"not text", std::string("\0\xff\x01", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SaveStringToFile(cacheFile(), c.text);
        Forge("a.dat", 9);  // a row that reads still is not trusted when another does not
        ArchiveEntryCache cache(cacheFile());
        EXPECT_EQ(cache.Entries(a), 1);
        EXPECT_EQ(cache.Entries(b), 3);
        cache.Save();
        EXPECT_EQ(platform::LoadFileToString(cacheFile()), good);
    }
}

TEST_F(ArchiveEntryCacheTest, MissingDamagedAndCaseFoundArchives) {
    platform::SaveStringToFile(sites() / "bad.dat", "not a zip");
    Write("Mixed", 2);
    ArchiveEntryCache cache(cacheFile());
    EXPECT_EQ(cache.Entries(sites() / "gone.dat"), 0);
    EXPECT_EQ(cache.Entries(sites() / "bad.dat"), 0);
    EXPECT_EQ(cache.Entries(sites() / "mixed.dat"), 2);
    EXPECT_EQ(cache.Entries({}), 0);
    cache.Save();
    // Only what was asked for is kept: a site that left the index leaves the file.
    ArchiveEntryCache next(cacheFile());
    EXPECT_EQ(next.Entries(sites() / "bad.dat"), 0);
    next.Save();
    const std::string kept = platform::LoadFileToString(cacheFile());
    EXPECT_NE(kept.find("bad.dat"), std::string::npos);
    EXPECT_EQ(kept.find("mixed.dat"), std::string::npos);
}

// A start from the kept counts leaves the same table, in the same order, as one that opens
// every archive; an archive filled since counts again.
TEST_F(ArchiveEntryCacheTest, CheckSitesComplexityKeepsItsTableWithTheCounts) {
    std::string index;
    for (const char* name : {"a", "missing", "c", "empty", "e"})
        index += std::string("<SITE>\r\n<SITENAME>") + name + "</SITENAME>\r\n</SITE>\r\n";
    platform::SaveStringToFile(sites() / "sites.dat", index);
    for (const char* name : {"a", "c", "e"})
        Write(name, 1);
    Write("empty", 0);
    auto names = [this] {
        SiteDatabase db({home_.path(), home_.path() / "Temp12345"});
        db.LoadSites();
        db.CheckSitesComplexity();
        std::vector<std::string> left;
        for (const SitesR& s : db.Table())
            left.push_back(s.SiteName.str());
        return left;
    };
    const std::vector<std::string> opened = {"a", "e", "c"};
    EXPECT_EQ(names(), opened);
    ASSERT_TRUE(fs::exists(cacheFile()));
    EXPECT_EQ(names(), opened);
    Write("empty", 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "e", "c", "empty"}));
}

// Many archives are looked at on workers: each gets its own count, an archive changed since
// its count was kept is opened again whatever worker meets it, and the file kept is the one
// that counting them one by one keeps.
TEST_F(ArchiveEntryCacheTest, ManyArchivesOnWorkersCountAsOneByOne) {
    constexpr int kArchives = 600;
    std::vector<std::string> names;
    for (int i = 0; i < kArchives; ++i) {
        names.push_back("site" + std::to_string(i));
        if (i % 10 != 3)  // every tenth archive is missing
            Write(names.back(), 1 + i % 4);
    }
    std::vector<std::string_view> asked(names.begin(), names.end());
    asked[5] = {};  // a name that cannot be used holds nothing
    const auto all = [&] {
        ArchiveEntryCache cache(cacheFile());
        std::vector<std::int64_t> entries = cache.SiteArchiveEntries(sites(), asked);
        cache.Save();
        return entries;
    };
    const auto want = [&](int i) -> std::int64_t { return i % 10 == 3 || i == 5 ? 0 : 1 + i % 4; };

    std::vector<std::int64_t> first = all();
    ASSERT_EQ(first.size(), asked.size());
    for (int i = 0; i < kArchives; ++i)
        EXPECT_EQ(first[i], want(i)) << names[i];

    // Every kept count forged; a third of the archives changed in one way or another.
    platform::Lines lines = platform::LoadFileToList(cacheFile());
    for (std::size_t row = 1; row < lines.size(); ++row) {
        std::string& line = lines[row];
        const std::size_t end = line.rfind('\t');
        const std::size_t start = line.rfind('\t', end - 1) + 1;
        line.replace(start, end - start, "9");
    }
    platform::SaveListToFile(cacheFile(), lines);
    for (int i = 0; i < kArchives; i += 3) {
        if (i % 10 == 3 || i == 5)
            continue;
        const fs::path p = sites() / (names[i] + ".dat");
        if (i % 2 == 0) {
            fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
        } else {
            const auto time = fs::last_write_time(p);
            fs::copy_file(p, p.string() + ".new");
            fs::rename(p.string() + ".new", p);
            fs::last_write_time(p, time);
        }
    }
    const std::vector<std::int64_t> second = all();
    for (int i = 0; i < kArchives; ++i) {
        const bool kept = i % 10 != 3 && i != 5 && i % 3 != 0;
        EXPECT_EQ(second[i], kept ? 9 : want(i)) << names[i];
    }

    // The same counts asked for one at a time keep the same file.
    const std::string onWorkers = platform::LoadFileToString(cacheFile());
    fs::remove(cacheFile());
    all();
    const std::string fresh = platform::LoadFileToString(cacheFile());
    fs::remove(cacheFile());
    {
        ArchiveEntryCache cache(cacheFile());
        for (int i = 0; i < kArchives; ++i) {
            if (i == 5)
                continue;
            EXPECT_EQ(cache.Entries(sites() / (names[i] + ".dat")), want(i)) << names[i];
        }
        cache.Save();
    }
    EXPECT_EQ(platform::LoadFileToString(cacheFile()), fresh);
    EXPECT_NE(onWorkers, fresh);  // the forged counts were kept as they were
}

}  // namespace
}  // namespace sitedb
