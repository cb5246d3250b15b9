/*
 * Turns plain block text into the site archives the program reads. EncipherSiteBytes chains each
 * byte onto the previous stored byte and a repeating key, and MakeSiteMembers decides per
 * extension whether a block is stored enciphered or plain. WriteSiteArchive zips those members
 * into "<site>.dat". BuildSiteDatabase feeds this from a source folder, copying the index
 * unchanged and writing one archive per site subfolder.
 */
#include "tools/lib/site_db_builder.h"

#include <stdexcept>

#include "platform/files/file_helpers.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/site_blocks.h"
#include "sitedb/site_name.h"

namespace tools {
namespace fs = std::filesystem;

std::string EncipherSiteBytes(std::string_view plain, std::string_view key,
                              std::string_view defaultKey, unsigned char seed) {
    // The key cycle's length is key's size even when defaultKey is used: with an empty key, k
    // stays 1, so only defaultKey's first byte is applied.
    const std::size_t length = key.size();
    const std::string_view used = key.empty() ? defaultKey : key;
    std::string stored;
    stored.reserve(plain.size() + 1);
    // The output is one byte longer than plain; the seed goes first and is the reader's first
    // previous byte.
    stored.push_back(static_cast<char>(seed));
    int previous = seed;
    std::size_t k = 0;
    for (const char ch : plain) {
        const int b = static_cast<unsigned char>(ch);
        // A NUL would give x equal to previous, and the reader turns x == p into 255, so 0 cannot
        // round-trip.
        if (b == 0)
            throw std::invalid_argument("a NUL byte cannot be enciphered");
        k = k < length ? k + 1 : 1;
        // A position beyond the used key's end xors with 0.
        const int keyByte = used.size() >= k ? static_cast<unsigned char>(used[k - 1]) : 0;
        // The reader gives x - p when x > p, else x + 255 - p.
        const int x = previous + b <= 255 ? previous + b : previous + b - 255;
        const int c = x ^ keyByte;
        stored.push_back(static_cast<char>(c));
        // The chain goes on from the stored byte c, the byte a reader has in hand.
        previous = c;
    }
    return stored;
}

std::vector<platform::zip::Member> MakeSiteMembers(std::string_view siteName,
                                                   const PlainBlocks& blocks, std::string_view key,
                                                   std::string_view defaultKey) {
    std::vector<platform::zip::Member> members;
    // The map yields the members sorted by extension.
    for (const auto& [ext, text] : blocks) {
        bool encipher = false;
        // Step slots are always enciphered, named blocks follow their declared storage, "prb"
        // stays plain, and any other extension throws before the archive is written.
        if (sitedb::StepSlotOfExtension(ext)) {
            encipher = true;
        } else if (const sitedb::NamedBlock* named = sitedb::FindNamedBlock(ext)) {
            encipher = named->Storage == sitedb::BlockStorage::Enciphered;
        } else if (ext != sitedb::kPrbExtension) {
            throw std::invalid_argument("unknown block extension: " + ext);
        }
        members.push_back({std::string(siteName) + "." + ext,
                           encipher ? EncipherSiteBytes(text, key, defaultKey) : text});
    }
    return members;
}

void WriteSiteArchive(const fs::path& sitesFolder, std::string_view siteName,
                      const PlainBlocks& blocks, std::string_view key,
                      std::string_view defaultKey) {
    // Checked before the folder is created, so a rejected name leaves nothing on disk.
    if (!sitedb::IsSafeSiteName(siteName)) {
        throw std::invalid_argument("not a usable site name: " + std::string(siteName));
    }
    platform::ForceDirs(sitesFolder);
    platform::zip::WriteArchive(sitesFolder / (std::string(siteName) + ".dat"),
                                MakeSiteMembers(siteName, blocks, key, defaultKey));
}

BuildResult BuildSiteDatabase(const fs::path& source, const fs::path& target, std::string_view key,
                              std::string_view defaultKey) {
    const fs::path index = source / "sites.dat";
    if (!fs::is_regular_file(index)) {
        throw std::invalid_argument("no index: " + index.string());
    }
    const fs::path sites = target / "Sites";
    platform::ForceDirs(sites);
    // The index is written before any site folder is read, so a later failure leaves
    // Sites/sites.dat in place.
    platform::SaveStringToFile(sites / "sites.dat", platform::LoadFileToString(index));

    BuildResult result;
    // Each subdirectory is one site, named exactly as the folder; plain files at this level,
    // sites.dat among them, are skipped. Sites come in directory order.
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        if (!entry.is_directory())
            continue;
        const std::string siteName = entry.path().filename().string();
        PlainBlocks blocks;
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path())) {
            if (!file.is_regular_file())
                continue;
            std::string ext = file.path().filename().string();
            // In folder "Foo", "Foo.cat" becomes "cat" and "cat" stays as it is; "Foo." is left
            // whole. When both "cat" and "Foo.cat" exist, they share one key and the file read
            // later wins.
            if (ext.size() > siteName.size() + 1 &&
                ext.compare(0, siteName.size(), siteName) == 0 && ext[siteName.size()] == '.') {
                ext.erase(0, siteName.size() + 1);
            }
            blocks[ext] = platform::LoadFileToString(file.path());
        }
        WriteSiteArchive(sites, siteName, blocks, key, defaultKey);
        ++result.Sites;
        // Counts the blocks after that merging.
        result.Blocks += static_cast<int>(blocks.size());
    }
    return result;
}

}  // namespace tools
