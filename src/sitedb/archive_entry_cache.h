#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sitedb {

// How many entries each site archive holds, kept between starts in a small file of the
// program's own so a start need not open every archive. An archive's count is taken again
// when its size or modification time differs from the one it was kept with; a missing or
// unreadable file (or a line that does not read) makes every count be taken again.
class ArchiveEntryCache {
  public:
    explicit ArchiveEntryCache(std::filesystem::path file);

    // Entries of the archive at path: 0 for a missing or damaged one, as CountEntries says.
    std::int64_t Entries(const std::filesystem::path& archive);
    // The same for the archive at this path, spelled as the platform spells paths.
    std::int64_t EntriesAt(const std::string& archive);
    // The same for the archives of these sites in `folder`, each named after its site with
    // ".dat" (an empty name stands for none and holds nothing), in the order given. Many
    // archives are looked at on a few worker threads, every one joined before this returns.
    std::vector<std::int64_t> SiteArchiveEntries(const std::filesystem::path& folder,
                                                 const std::vector<std::string_view>& siteNames);
    // Writes the counts asked for since the file was read, when any differs from the file.
    // A file that cannot be written is left as it is: the counts are taken again next time.
    void Save();

    static constexpr const char* kFileName = "archives.cache";

  private:
    // What tells one archive file from another: a rewrite changes its size, its time or
    // its inode (an archive written beside and renamed in).
    struct Kept {
        std::uintmax_t Size = 0;
        std::int64_t ModifiedNs = 0;
        std::uint64_t Inode = 0;
        std::int64_t Entries = 0;
        bool Used = false;  // asked for since the file was read
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    void Load();

    std::filesystem::path file_;
    // The counts by archive file name: those the file holds, and those taken since.
    std::unordered_map<std::string, Kept, NameHash, std::equal_to<>> kept_;
    std::size_t used_ = 0;  // entries of kept_ asked for
    bool changed_ = false;  // a count was taken, or a kept one renewed
    std::mutex mutex_;      // over the three above, while archives are looked at on workers
};

}  // namespace sitedb
