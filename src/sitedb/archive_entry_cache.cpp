#include "sitedb/archive_entry_cache.h"

#include <sys/stat.h>
#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"

namespace sitedb {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "Tarvolen archive entries 1";

bool ReadNumber(std::string_view& text, auto& value) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + tab, value);
    if (error != std::errc() || end != text.data() + tab)
        return false;
    text.remove_prefix(tab + 1);
    return true;
}

}  // namespace

ArchiveEntryCache::ArchiveEntryCache(fs::path file) : file_(std::move(file)) {
    Load();
}

void ArchiveEntryCache::Load() {
    const platform::Lines lines = platform::SplitLines(platform::LoadFileToString(file_));
    if (lines.empty() || lines[0] != kHeader)
        return;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        Kept kept;
        if (!ReadNumber(line, kept.Size) || !ReadNumber(line, kept.ModifiedNs) ||
            !ReadNumber(line, kept.Inode) || !ReadNumber(line, kept.Entries) || line.empty() ||
            kept.Entries < 0) {
            read_.clear();  // a file that does not read whole is trusted in nothing
            return;
        }
        read_[std::string(line)] = kept;
    }
}

std::int64_t ArchiveEntryCache::Entries(const fs::path& archive) {
    if (archive.empty())
        return 0;
    fs::path found = archive;
    struct stat st {};
    if (::stat(found.c_str(), &st) != 0) {
        found = platform::FindPathIgnoringCase(archive);
        if (::stat(found.c_str(), &st) != 0)
            return 0;  // a missing archive holds nothing
    }
    if (!S_ISREG(st.st_mode))
        return 0;
    Kept now;
    now.Size = static_cast<std::uintmax_t>(st.st_size);
    now.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    now.Inode = static_cast<std::uint64_t>(st.st_ino);
    const std::string key = archive.filename().string();
    const auto it = read_.find(key);
    if (it != read_.end() && it->second.Size == now.Size &&
        it->second.ModifiedNs == now.ModifiedNs && it->second.Inode == now.Inode) {
        now.Entries = it->second.Entries;
    } else {
        now.Entries = platform::zip::CountEntries(found);
        changed_ = true;
    }
    used_[key] = now;
    return now.Entries;
}

void ArchiveEntryCache::Save() {
    if (!changed_ && used_.size() == read_.size())
        return;
    std::vector<const std::pair<const std::string, Kept>*> rows;
    rows.reserve(used_.size());
    for (const auto& row : used_)
        rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string text(kHeader);
    for (const auto* row : rows) {
        const Kept& k = row->second;
        text += "\r\n" + std::to_string(k.Size) + '\t' + std::to_string(k.ModifiedNs) + '\t' +
                std::to_string(k.Inode) + '\t' + std::to_string(k.Entries) + '\t' + row->first;
    }
    try {
        platform::WriteFileAtomic(file_, text);
    } catch (const platform::IoError&) {
        // Nothing is lost: the counts are taken from the archives again at the next start.
        return;
    }
    read_ = used_;
    changed_ = false;
}

}  // namespace sitedb
