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
    // The file is read line by line in place: a count a site, and a start reads them all.
    const std::string text = platform::LoadFileToString(file_);
    std::string_view rest = text;
    const auto nextLine = [&rest]() {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        return line;
    };
    if (rest.empty() || nextLine() != kHeader)
        return;
    kept_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!rest.empty()) {
        std::string_view line = nextLine();
        Kept kept;
        if (!ReadNumber(line, kept.Size) || !ReadNumber(line, kept.ModifiedNs) ||
            !ReadNumber(line, kept.Inode) || !ReadNumber(line, kept.Entries) || line.empty() ||
            kept.Entries < 0 || line.find_first_of("\r\n") != std::string_view::npos) {
            kept_.clear();  // a file that does not read whole is trusted in nothing
            return;
        }
        kept_.insert_or_assign(std::string(line), kept);
    }
}

std::int64_t ArchiveEntryCache::Entries(const fs::path& archive) {
    return EntriesAt(archive.native());
}

std::int64_t ArchiveEntryCache::EntriesAt(const std::string& native) {
    if (native.empty())
        return 0;
    struct stat st {};
    fs::path found;
    if (::stat(native.c_str(), &st) != 0) {
        found = platform::FindPathIgnoringCase(native);
        if (::stat(found.c_str(), &st) != 0)
            return 0;  // a missing archive holds nothing
    }
    if (!S_ISREG(st.st_mode))
        return 0;
    Kept now;
    now.Size = static_cast<std::uintmax_t>(st.st_size);
    now.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    now.Inode = static_cast<std::uint64_t>(st.st_ino);
    now.Used = true;
    // The key is the file name as asked for: the part after the last separator.
    const std::size_t slash = native.rfind('/');
    const std::string_view key = std::string_view(native).substr(slash + 1);
    auto it = kept_.find(key);
    if (it == kept_.end()) {
        now.Entries = platform::zip::CountEntries(found.empty() ? fs::path(native) : found);
        kept_.emplace(std::string(key), now);
        ++used_;
        changed_ = true;
        return now.Entries;
    }
    Kept& kept = it->second;
    if (kept.Size == now.Size && kept.ModifiedNs == now.ModifiedNs && kept.Inode == now.Inode) {
        now.Entries = kept.Entries;
    } else {
        now.Entries = platform::zip::CountEntries(found.empty() ? fs::path(native) : found);
        changed_ = true;
    }
    if (!kept.Used)
        ++used_;
    kept = now;
    return now.Entries;
}

void ArchiveEntryCache::Save() {
    if (!changed_ && used_ == kept_.size())
        return;
    std::vector<const std::pair<const std::string, Kept>*> rows;
    rows.reserve(used_);
    for (const auto& row : kept_) {
        if (row.second.Used)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string text(kHeader);
    text.reserve(rows.size() * 64 + text.size());
    for (const auto* row : rows) {
        const Kept& k = row->second;
        text += "\r\n";
        text += std::to_string(k.Size);
        text += '\t';
        text += std::to_string(k.ModifiedNs);
        text += '\t';
        text += std::to_string(k.Inode);
        text += '\t';
        text += std::to_string(k.Entries);
        text += '\t';
        text += row->first;
    }
    try {
        platform::WriteFileAtomic(file_, text);
    } catch (const platform::IoError&) {
        // Nothing is lost: the counts are taken from the archives again at the next start.
        return;
    }
    // What the file now holds: the counts asked for.
    std::erase_if(kept_, [](const auto& row) { return !row.second.Used; });
    changed_ = false;
}

}  // namespace sitedb
