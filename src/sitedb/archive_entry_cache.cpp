#include "sitedb/archive_entry_cache.h"

#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"

namespace sitedb {

namespace fs = std::filesystem;

namespace {

// Raised when a count kept by an earlier program may be wrong, so every count is taken
// again: 2 since counts from the directory search the tail as far back as the archive
// library does.
constexpr std::string_view kHeader = "Tarvolen archive entries 2";
// A worker looks at archives for every so many of them, at most four; each takes this many
// at a turn.
constexpr std::size_t kArchivesAWorker = 256;
constexpr std::size_t kMaxWorkers = 4;
constexpr std::size_t kArchivesATurn = 32;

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
    {
        const std::lock_guard lock(mutex_);
        const auto it = kept_.find(key);
        if (it != kept_.end() && it->second.Size == now.Size &&
            it->second.ModifiedNs == now.ModifiedNs && it->second.Inode == now.Inode) {
            now.Entries = it->second.Entries;
            if (!it->second.Used)
                ++used_;
            it->second = now;
            return now.Entries;
        }
    }
    // Not kept, or kept for another file than the one there now: the archive is opened.
    now.Entries = platform::zip::CountEntries(found.empty() ? fs::path(native) : found);
    const std::lock_guard lock(mutex_);
    const auto it = kept_.find(key);
    if (it == kept_.end()) {
        kept_.emplace(std::string(key), now);
        ++used_;
    } else {
        if (!it->second.Used)
            ++used_;
        it->second = now;
    }
    changed_ = true;
    return now.Entries;
}

std::vector<std::int64_t> ArchiveEntryCache::SiteArchiveEntries(
    const fs::path& folder, const std::vector<std::string_view>& siteNames) {
    std::vector<std::int64_t> entries(siteNames.size(), 0);
    const std::string stem = (folder / "").native();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failed;
    // Each worker takes a run of archives at a time, writing each path into one text.
    const auto work = [&]() noexcept {
        std::string path;
        try {
            path = stem;
            for (std::size_t from = 0; !stop && (from = next.fetch_add(kArchivesATurn)) <
                                                    siteNames.size();) {
                const std::size_t to = std::min(from + kArchivesATurn, siteNames.size());
                for (std::size_t i = from; i < to; ++i) {
                    if (siteNames[i].empty())
                        continue;
                    path.resize(stem.size());
                    path += siteNames[i];
                    path += ".dat";
                    entries[i] = EntriesAt(path);
                }
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failed)
                failed = std::current_exception();
            stop = true;
        }
    };
    {
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t workers =
            std::min({kMaxWorkers, cores, siteNames.size() / kArchivesAWorker + 1});
        // Declared after what they use, so they are joined before it goes, on every way out.
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        try {
            for (std::size_t w = 1; w < workers; ++w)
                threads.emplace_back(work);
        } catch (...) {
            stop = true;
            throw;
        }
        work();  // the calling thread looks too
    }
    if (failed)
        std::rethrow_exception(failed);
    return entries;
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
        // Not flushed to disk: a crash that loses the file or cuts it short costs one start
        // that takes the counts again, and a reader never sees half a file.
        platform::WriteScratchFile(file_, text);
    } catch (const platform::IoError&) {
        // Nothing is lost: the counts are taken from the archives again at the next start.
        return;
    }
    // What the file now holds: the counts asked for.
    std::erase_if(kept_, [](const auto& row) { return !row.second.Used; });
    changed_ = false;
}

}  // namespace sitedb
