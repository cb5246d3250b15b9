#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/app_folder.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/site_record.h"
#include "sitedb/site_view.h"

namespace sitedb {

// Where the site database lives and the keys its enciphered blocks are read with.
struct SiteDatabaseConfig {
    std::filesystem::path AppFolder;       // holds "Sites/"
    std::filesystem::path SessionTempDir;  // this run's "Temp" + five digits folder
    // The key the enciphered site blocks are read with (Install.ini <Site_Data_Key>).
    std::string SiteDataKey = platform::InstallSettings::kDefaultSiteDataKey;
    // Read with in place of an empty key (Install.ini <Default_Site_Key>).
    std::string DefaultSiteKey = platform::InstallSettings::kDefaultDefaultSiteKey;

    static SiteDatabaseConfig FromInstall(const std::filesystem::path& appFolder,
                                          const std::filesystem::path& sessionTempDir,
                                          const platform::InstallSettings& install);
};

// The sites of an index text, in order (the rules of the "Sites/sites.dat" reader). A site
// whose name cannot be a file name is left out; its name goes to `skipped` when given.
SiteTable ParseSiteIndex(std::string_view text, std::vector<std::string>* skipped = nullptr);
// The same of the index file at path, read a piece of `pieceBytes` at a time, so that its text
// is never held whole (a missing or unreadable file gives an empty table). A piece is small
// beside a large table, whose growth it must not add to at the start's peak of memory. A line
// is held up to a piece's length: a longer one (a whole index whose lines end in LF alone is
// one line) is read as it passes, keeping only the value a site's record takes of it.
inline constexpr std::size_t kIndexPieceBytes = 64 * 1024;
// What reading the index held at most at once of its lines, beside the piece being read.
struct IndexReadCost {
    std::size_t MostHeldBytes = 0;
};
SiteTable ReadSiteIndex(const std::filesystem::path& path,
                        std::vector<std::string>* skipped = nullptr,
                        std::size_t pieceBytes = kIndexPieceBytes, IndexReadCost* cost = nullptr);
// Site names are unique by SameSiteName: of records whose names it calls the same the first
// stays; the later ones are removed and their names returned, in order.
std::vector<std::string> DropCaseClashes(SiteTable& table);

// "name.selector": the pseudo file name GetSiteBlock takes (a folder in front is ignored).
std::string SiteBlockName(std::string_view siteName, std::string_view selector);

// The product's "sites.dat" status file in productFolder, written from the records' status:
// what SiteDatabase::SaveSites writes of its table.
void SaveSiteStatusFile(const SiteTable& table, const std::filesystem::path& productFolder);

// The site table with its name index, the site index, the per-product site status file and
// the site archives. Lives on the main thread; workers read records and blocks, and change
// only the status fields of the site they work on.
class SiteDatabase {
  public:
    explicit SiteDatabase(SiteDatabaseConfig config, ISitesView* view = nullptr);

    void SetView(ISitesView* view);
    const SiteDatabaseConfig& Config() const { return config_; }
    const std::string& SiteDataKey() const { return config_.SiteDataKey; }

    // Records may have their status and archive fields changed; names stay as read.
    SiteTable& Table() { return table_; }
    const SiteTable& Table() const { return table_; }
    std::size_t Count() const { return table_.size(); }
    SitesR& Site(int index) { return table_.at(static_cast<std::size_t>(index)); }
    const SitesR& Site(int index) const { return table_.at(static_cast<std::size_t>(index)); }

    // Index of the first site named exactly so (case counts); -1 when none.
    int FindDBIndex(std::string_view name) const;
    // The site of the same name by SameSiteName (ASCII and Cyrillic case ignored); -1 when
    // none.
    int FindDBIndexIgnoringCase(std::string_view name) const;

    // Rebuilds the table from "Sites/sites.dat" (missing file: empty table), then asks the
    // page to map its columns and refill its list.
    void LoadSites();
    // The names the last LoadSites left out because they cannot be file names.
    const std::vector<std::string>& SkippedSites() const { return skipped_; }
    // The names the last LoadSites left out because an earlier site has the same name by
    // SameSiteName.
    const std::vector<std::string>& CaseClashSites() const { return clashes_; }
    // Puts a table in place as LoadSites does (for callers that parsed an index themselves).
    void SetTable(SiteTable table);
    // Removes every site whose archive holds no entries (a missing archive holds none): the
    // last record takes the removed one's place.
    void CheckSitesComplexity();

    // The product's "sites.dat" status file in productFolder.
    void SaveSites(const std::filesystem::path& productFolder) const;
    // ClearSites, then the status of every site the product's file names.
    void LoadSiteStatus(const std::filesystem::path& productFolder);
    // Resets every record's product status (and the Sites list's status cells).
    void ClearSites();

    // "Sites/" + name + ".dat"; empty for a name that cannot be a file name.
    std::filesystem::path ArchivePath(std::string_view siteName) const;
    // Extracts the site's members (only "<name>.<known extension>") into SessionTempDir,
    // creating it when needed (raises IoError when it cannot be made).
    void UnpackSite(std::string_view siteName) const;
    // Extracts one member of "Sites/" + archiveName + ".dat" into SessionTempDir.
    void UnpackSiteFile(std::string_view archiveName, std::string_view memberName) const;
    // Deletes every file in SessionTempDir.
    void ClearTemp() const;
    // Reads the site's archive members into its record, in memory, and sets Loaded. A member
    // that is absent leaves its field as it was.
    void LoadTheSite(int index);
    // LoadTheSite in two halves: the blocks read from the site's archive (the record is only
    // read, so other records' blocks may be read at the same time on other threads), and
    // the blocks put into the record.
    std::shared_ptr<const SiteBlocks> ReadSiteBlocks(int index) const;
    void SetSiteBlocks(int index, std::shared_ptr<const SiteBlocks> blocks);
    // Loads a site on first use; nothing when it is loaded already or not in the table.
    void LoadCurrentSite(std::string_view siteName);

    // The lines of one block of a site, selected by pseudo file name ("name.selector"; only
    // the part after the last folder separator counts). Enciphered blocks are read with key.
    // An unknown site, an unknown selector and a step number beyond the slots give no lines.
    void GetSiteBlock(std::string_view pseudoName, std::string_view key,
                      platform::Lines& list) const;
    platform::Lines GetSiteBlock(std::string_view pseudoName, std::string_view key) const;

  private:
    void RebuildNameIndex();
    ISitesView& View() const;

    // The name lookups keep no copy of a name: a slot holds a record's place + 1 (0: free)
    // and its name's hash, and the name is read from the record (names stay as read). Probed
    // from the hash; of records of one name the first keeps the slot.
    struct NameSlot {
        std::uint32_t Place = 0;
        std::uint32_t Hash = 0;
    };
    static void FillNameSlots(std::vector<NameSlot>& slots, const SiteTable& table, bool folded);
    int FindNameSlot(const std::vector<NameSlot>& slots, std::string_view name, bool folded) const;

    SiteDatabaseConfig config_;
    ISitesView* view_;
    SiteTable table_;
    std::vector<std::string> skipped_;
    std::vector<std::string> clashes_;
    std::vector<NameSlot> exactIndex_;
    std::vector<NameSlot> foldedIndex_;  // by SiteNameKey
};

}  // namespace sitedb
