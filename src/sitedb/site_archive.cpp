/*
 * Reads the site archives, "Sites/<name>.dat" zip files whose members are named
 * "<site>.<extension>". Each extension maps to a block field through the named-block table or a
 * step slot, and "prb" only flags presence. ReadSiteBlocks reads the members in memory without
 * touching disk, and SetSiteBlocks puts them into a record. UnpackSite and UnpackSiteFile extract
 * members to the session temp folder instead. GetSiteBlock splits a pseudo name into site and
 * selector and returns that block's lines, deciphered when the block is stored enciphered.
 */
#include "sitedb/site_database.h"

#include <memory>
#include <vector>

#include "platform/files/file_helpers.h"
#include "platform/text/ascii_case.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/archive_entry_cache.h"
#include "sitedb/site_blocks.h"
#include "sitedb/site_cipher.h"
#include "sitedb/site_name.h"
#include "sitedb/update/session_temp.h"

namespace sitedb {

namespace {

using platform::AsciiLower;

// The extension of a member named "<siteName>.<extension>" (name matched ignoring ASCII
// case), lower-cased; empty when the member is named otherwise.
std::string MemberExtension(std::string_view member, std::string_view siteName) {
    // A member needs at least one character after "<site>.". For the site "Foo", "FOO.Zam" gives
    // "zam", "Foo." gives nothing, and "Foo.bar.zam" gives "bar.zam", which no lookup knows.
    if (!platform::zip::IsPlainMemberName(member) || member.size() <= siteName.size() + 1 ||
        member[siteName.size()] != '.') {
        return {};
    }
    if (!platform::EqualsNoCase(member.substr(0, siteName.size()), siteName))
        return {};
    return AsciiLower(member.substr(siteName.size() + 1));
}

bool IsKnownExtension(const std::string& ext) {
    return StepSlotOfExtension(ext) || FindNamedBlock(ext) || ext == kPrbExtension;
}

}  // namespace

std::string SiteBlockName(std::string_view siteName, std::string_view selector) {
    std::string name(siteName);
    name += '.';
    name += selector;
    return name;
}

void SiteDatabase::CheckSitesComplexity() {
    const std::filesystem::path folder = config_.AppFolder / "Sites";
    // The counts kept from the last start spare opening every archive again.
    ArchiveEntryCache counts(folder / ArchiveEntryCache::kFileName);
    std::vector<std::int64_t> entries;
    {
        std::vector<std::string_view> names;
        names.reserve(table_.size());
        for (const SitesR& site : table_) {
            const std::string_view name = site.SiteName;
            // An unsafe name passes an empty view, so entries keeps one value per table position.
            names.push_back(IsSafeSiteName(name) ? name : std::string_view());
        }
        entries = counts.SiteArchiveEntries(folder, names);
    }
    counts.Save();
    // From the last to the first, each site without entries takes the last site in its place.
    bool removed = false;
    // The loop runs backward, so the record moved in from the back was already checked and kept.
    // Records therefore change order, but none is skipped.
    for (std::size_t i = table_.size(); i-- > 0;) {
        if (entries[i] > 0)
            continue;
        if (i + 1 != table_.size())
            table_[i] = std::move(table_.back());
        table_.pop_back();
        removed = true;
    }
    // The name index holds table positions, which the moves above made stale.
    if (removed)
        RebuildNameIndex();
}

void SiteDatabase::UnpackSite(std::string_view siteName) const {
    if (!IsSafeSiteName(siteName))
        return;
    // Mode 0700 gives access to the owner only.
    platform::ForceDirs(config_.SessionTempDir, 0700);
    platform::zip::ExtractMembers(
        ArchivePath(siteName), config_.SessionTempDir,
        [siteName](std::string_view member) {
            return IsKnownExtension(MemberExtension(member, siteName));
        },
        platform::zip::Extract::Scratch);
}

void SiteDatabase::UnpackSiteFile(std::string_view archiveName, std::string_view memberName) const {
    if (!IsSafeSiteName(archiveName) || !platform::zip::IsPlainMemberName(memberName))
        return;
    platform::ForceDirs(config_.SessionTempDir, 0700);
    // Both sides are lower-cased, so the match ignores ASCII case.
    const std::string wanted = AsciiLower(memberName);
    platform::zip::ExtractMembers(
        ArchivePath(archiveName), config_.SessionTempDir,
        [&wanted](std::string_view member) { return AsciiLower(member) == wanted; },
        platform::zip::Extract::Scratch);
}

void SiteDatabase::ClearTemp() const {
    ClearTempFolder(config_.SessionTempDir);
}

void SiteDatabase::LoadTheSite(int index) {
    SetSiteBlocks(index, ReadSiteBlocks(index));
}

void SiteDatabase::SetSiteBlocks(int index, std::shared_ptr<const SiteBlocks> blocks) {
    SitesR& site = Site(index);
    site.Archive = std::move(blocks);
    site.Loaded = true;
}

std::shared_ptr<const SiteBlocks> SiteDatabase::ReadSiteBlocks(int index) const {
    const SitesR& site = Site(index);
    // The current blocks are copied first, so a member that is absent keeps its earlier value.
    auto blocks =
        site.Archive ? std::make_shared<SiteBlocks>(*site.Archive) : std::make_shared<SiteBlocks>();
    bool prb = false;
    // Members are read in memory; nothing of a site's archive is written to disk.
    const platform::zip::ZipReader reader(ArchivePath(site.SiteName));
    const std::int64_t n = reader.EntryCount();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string ext = MemberExtension(reader.EntryName(i), site.SiteName);
        if (ext.empty())
            continue;
        // Only the presence of "prb" is recorded; its bytes are never read.
        if (ext == kPrbExtension) {
            prb = true;
            continue;
        }
        std::string* field = nullptr;
        if (const auto slot = StepSlotOfExtension(ext)) {
            field = &blocks->Scripts.Slot(*slot);
        } else if (const NamedBlock* named = FindNamedBlock(ext)) {
            // The table's pointer to member selects which field of the copy receives the bytes.
            field = &((*blocks).*(named->Field));
        } else {
            continue;
        }
        // A failed read leaves the field as it was.
        if (auto bytes = reader.ReadEntry(i))
            *field = std::move(*bytes);
    }
    // This flag is set afresh on every read, so it is false when no "prb" member exists.
    blocks->HasPrb = prb;
    return blocks;
}

void SiteDatabase::LoadCurrentSite(std::string_view siteName) {
    const int index = FindDBIndex(siteName);
    if (index < 0 || Site(index).Loaded)
        return;
    LoadTheSite(index);
}

void SiteDatabase::GetSiteBlock(std::string_view pseudoName, std::string_view key,
                                platform::Lines& list) const {
    list.clear();
    // With no dot, the whole pseudo name is the selector.
    const std::size_t lastDot = pseudoName.rfind('.');
    const std::string_view selectorText =
        lastDot == std::string_view::npos ? pseudoName : pseudoName.substr(lastDot + 1);
    std::string_view fileName = pseudoName;
    const std::size_t slash = fileName.find_last_of("\\/");
    if (slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    const std::size_t nameDot = fileName.rfind('.');
    // Example: "C:\x\Foo.Bar.zam" gives the file name "Foo.Bar.zam", the site "Foo.Bar" and the
    // selector "zam".
    const std::string_view siteName =
        nameDot == std::string_view::npos ? fileName : fileName.substr(0, nameDot);

    const int index = FindDBIndex(siteName);
    if (index < 0)
        return;
    const SiteBlocks& blocks = Site(index).Blocks();

    const std::string* block = nullptr;
    bool decipher = true;
    std::string selector(selectorText);
    if (AsciiLower(selector) == "sub")
        selector = "0";
    // Raw blocks fall through to the step branch, where their letters give no lines.
    if (const NamedBlock* named = FindNamedBlock(selector);
        named && named->Storage != BlockStorage::Raw) {
        block = &(blocks.*(named->Field));
        decipher = named->Storage == BlockStorage::Enciphered;
    } else {
        // A step number; a selector that is none, or lies beyond the slots, gives nothing.
        if (selector.empty() || selector.size() > 3)
            return;
        std::size_t slot = 0;
        for (const char c : selector) {
            if (c < '0' || c > '9')
                return;
            slot = slot * 10 + static_cast<std::size_t>(c - '0');
        }
        if (slot >= kScriptSlots)
            return;
        block = &blocks.Scripts[slot];
    }
    // A block of one byte or less gives no lines; one byte would decipher to nothing.
    if (block->size() <= 1)
        return;
    list = SplitSiteLines(*block, decipher, key, config_.DefaultSiteKey);
}

platform::Lines SiteDatabase::GetSiteBlock(std::string_view pseudoName,
                                           std::string_view key) const {
    platform::Lines list;
    GetSiteBlock(pseudoName, key, list);
    return list;
}

}  // namespace sitedb
