#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zip/zip_archive.h"

namespace tools {

// Stored bytes that the site cipher reads back as `plain` with the same keys. The first byte
// only seeds the chain. A NUL cannot be enciphered: raises std::invalid_argument.
std::string EncipherSiteBytes(std::string_view plain, std::string_view key,
                              std::string_view defaultKey, unsigned char seed = 0x5A);

// Plain blocks of one site by extension ("sub", "1", "cat", "prb", ...).
using PlainBlocks = std::map<std::string, std::string>;

// The archive members of a site, "<siteName>.<ext>", enciphering the blocks that are read
// enciphered. An unknown extension raises std::invalid_argument.
std::vector<platform::zip::Member> MakeSiteMembers(std::string_view siteName,
                                                   const PlainBlocks& blocks, std::string_view key,
                                                   std::string_view defaultKey);

// Writes "<sitesFolder>/<siteName>.dat".
void WriteSiteArchive(const std::filesystem::path& sitesFolder, std::string_view siteName,
                      const PlainBlocks& blocks, std::string_view key, std::string_view defaultKey);

struct BuildResult {
    int Sites = 0;
    int Blocks = 0;
};

// Builds a site database from plain text: `source` holds "sites.dat" (the index, copied as it
// is) and a folder per site named after it whose files are its blocks, each named by its
// extension ("sub", "1", "cat") or "<site>.<ext>". Writes `target`/Sites/sites.dat and one
// archive per site folder. Raises std::invalid_argument on a bad source, IoError on a failed
// write.
BuildResult BuildSiteDatabase(const std::filesystem::path& source,
                              const std::filesystem::path& target, std::string_view key,
                              std::string_view defaultKey);

}  // namespace tools
