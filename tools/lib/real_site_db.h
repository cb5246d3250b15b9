#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tools/lib/site_db_builder.h"

namespace tools {

// A site database the size of a real one: every tag a real index entry carries, with values
// of realistic length (about 1.6 KB of index text a site), and archives of about 20 KB (step
// scripts, categories, value tables, error entries). Made the same for the same arguments.
struct RealSiteDbOptions {
    int Sites = 1000;
    // Every this many sites wants a back link or has per-platform categories, so the
    // loading sequence reads its archive at start; 0: none.
    int LoadedAtStartEvery = 50;
    // From this many sites on, the archives of the sites not read at start are hard links
    // of one archive (its members named after the first site): 20 KB each would fill the
    // disk. Below it every site has an archive of its own.
    int LinkArchivesFrom = 50000;
};

struct RealSiteDbResult {
    std::uintmax_t IndexBytes = 0;
    std::uintmax_t ArchiveBytes = 0;  // of one archive
    int OwnArchives = 0;
    int LinkedArchives = 0;
};

// The name of site i of such a database.
std::string RealSiteName(int i);
// The index entry of site i: "<SITE>" to "</SITE>", lines joined by CR LF.
std::string RealSiteEntry(int i, const RealSiteDbOptions& options);
// The plain blocks of site i's archive.
PlainBlocks RealSiteBlocks(int i);

// Writes `home`/Sites/sites.dat and an archive per site.
RealSiteDbResult WriteRealSiteDatabase(const std::filesystem::path& home,
                                       const RealSiteDbOptions& options, std::string_view key,
                                       std::string_view defaultKey);

}  // namespace tools
