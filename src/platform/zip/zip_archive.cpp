#include "platform/zip/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/files/atomic_file.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/text/ascii_case.h"

namespace platform::zip {
namespace fs = std::filesystem;

namespace {

// Archives up to this size are read into memory whole before they are opened.
constexpr std::uint64_t kWholeReadBytes = std::uint64_t{1} << 20;
// Deflate gives at most about 1032 bytes for one byte it reads.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
constexpr std::size_t kReadBlock = 64 * 1024;

// Fills `size` bytes at `data` from the file; false when it gives fewer.
bool ReadWhole(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got == size;
}

// Opens the archive for reading, found ignoring ASCII case when it is not there as spelled;
// `opened` is the path opened. -1 when it cannot be opened.
int OpenArchive(const fs::path& path, fs::path& opened) {
    opened = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR))
        return fd;
    opened = FindPathIgnoringCase(path);
    return opened == path ? -1 : ::open(opened.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

ZipReader::ZipReader(const fs::path& path, ReadLimits limits) : limits_(limits) {
    fs::path found;
    const int fd = OpenArchive(path, found);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fileSize_ = static_cast<std::uint64_t>(st.st_size);
    if (fileSize_ > kWholeReadBytes) {
        ::close(fd);
        int error = 0;
        archive_ = zip_open(found.c_str(), ZIP_RDONLY, &error);
        return;
    }
    // A small archive is read whole: its directory is then read without a seek per record.
    bytes_.resize(static_cast<std::size_t>(fileSize_));
    const bool whole = ReadWhole(fd, bytes_.data(), bytes_.size());
    ::close(fd);
    if (!whole)
        return;  // changed or unreadable while read: it opens as empty
    zip_error_t error;
    zip_error_init(&error);
    if (zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error)) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive_)
            zip_source_free(source);
    }
    zip_error_fini(&error);
}

ZipReader::~ZipReader() {
    if (archive_)
        zip_discard(archive_);
}

std::int64_t ZipReader::EntryCount() const {
    if (!archive_)
        return 0;
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    return n < 0 ? 0 : n;
}

std::string ZipReader::EntryName(std::int64_t i) const {
    if (!archive_)
        return {};
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    return name ? std::string(name) : std::string();
}

std::optional<std::string> ZipReader::ReadEntry(std::int64_t i) const {
    if (!archive_ || i < 0 || i >= EntryCount())
        return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) {
        return std::nullopt;
    }
    // The stated sizes are checked against the file before anything is held for them.
    const std::uint64_t budget =
        handedOut_ >= limits_.TotalBytes ? 0 : limits_.TotalBytes - handedOut_;
    if (st.size > limits_.MemberBytes || st.size > budget || st.comp_size > fileSize_)
        return std::nullopt;
    if (st.valid & ZIP_STAT_COMP_METHOD) {
        if (st.comp_method == ZIP_CM_STORE && st.size != st.comp_size)
            return std::nullopt;
        if (st.comp_method == ZIP_CM_DEFLATE && st.size > st.comp_size * kMaxDeflateRatio + 64)
            return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(i), 0);
    if (!file)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.size));
    bool ok = true;
    // Streamed in blocks: a member that gives more or fewer bytes than it states is damaged.
    char block[kReadBlock];
    for (;;) {
        const zip_int64_t n = zip_fread(file, block, sizeof block);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::uint64_t>(n) > st.size) {
            ok = false;
            break;
        }
        bytes.append(block, static_cast<std::size_t>(n));
    }
    if (zip_fclose(file) != 0)
        ok = false;  // a checksum mismatch shows here
    if (!ok || bytes.size() != st.size)
        return std::nullopt;
    handedOut_ += st.size;
    return bytes;
}

std::int64_t ZipReader::FindEntryIgnoringCase(std::string_view name) const {
    const std::int64_t n = EntryCount();
    for (std::int64_t i = 0; i < n; ++i) {
        const char* stored = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (stored && EqualsNoCase(stored, name))
            return i;
    }
    return -1;
}

namespace {

std::uint32_t Get16(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}
std::uint32_t Get32(const unsigned char* p) {
    return Get16(p) | Get16(p + 2) << 16;
}

// A text the archive library takes as plain ASCII: what it accepts unchecked where a member
// is flagged as UTF-8.
bool PlainAscii(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if ((p[i] < 32 || p[i] > 127) && p[i] != '\r' && p[i] != '\n' && p[i] != '\t')
            return false;
    }
    return true;
}

// Extra fields that are whole: an id and a length each, the lengths filling the room.
bool WholeExtraFields(const unsigned char* p, std::size_t n) {
    while (n >= 4) {
        const std::size_t len = Get16(p + 2);
        if (n - 4 < len)
            return false;
        p += 4 + len;
        n -= 4 + len;
    }
    return n == 0;
}

}  // namespace

// Follows the archive library's reading of the directory on opening, for the plain layout
// only: one end record among those it tries, one disk, no ZIP64, no AES, every directory
// record whole, and the records filling the directory exactly. The library itself would
// convert every member's DOS time to a local time, each of which makes the C library check
// the time zone file again.
std::optional<std::int64_t> DirectoryEntryCount(std::string_view bytes) {
    constexpr std::size_t kEndRecord = 22;
    constexpr std::size_t kZip64Locator = 20;
    constexpr std::size_t kDirRecord = 46;
    // The library looks for end records in this much of the file's tail (its room for a
    // comment is 65536 bytes, one more than a comment can state), past the room a ZIP64
    // locator takes when the tail is that long.
    constexpr std::size_t kTail = 65536 + kEndRecord + kZip64Locator;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t len = bytes.size();
    if (len < kEndRecord)
        return std::nullopt;
    const std::size_t tail = std::min(len, kTail);
    std::size_t from = len - tail + (tail == kTail ? kZip64Locator : 0);
    // Every end record the library would try: with several, it weighs them one against another.
    std::size_t end = std::string_view::npos;
    for (;;) {
        const std::size_t at = bytes.find("PK\x05\x06", from, 4);
        if (at == std::string_view::npos || at > len - kEndRecord)
            break;
        if (end != std::string_view::npos)
            return std::nullopt;
        end = at;
        from = at + 1;
    }
    if (end == std::string_view::npos)
        return std::nullopt;
    const unsigned char* e = data + end;
    if (end - (len - tail) >= kZip64Locator && std::memcmp(e - kZip64Locator, "PK\x06\x07", 4) == 0)
        return std::nullopt;
    const std::uint32_t entries = Get16(e + 10);
    const std::uint64_t dirSize = Get32(e + 12);
    const std::uint64_t dirOffset = Get32(e + 16);
    if (Get32(e + 4) != 0 || Get16(e + 8) != entries || dirOffset + dirSize > end ||
        Get16(e + 20) > len - end - kEndRecord) {
        return std::nullopt;
    }
    std::size_t at = dirOffset;
    const std::size_t dirEnd = dirOffset + dirSize;
    for (std::uint32_t i = 0; i < entries; ++i) {
        if (dirEnd - at < kDirRecord)
            return std::nullopt;
        const unsigned char* r = data + at;
        if (std::memcmp(r, "PK\x01\x02", 4) != 0)
            return std::nullopt;
        const std::uint32_t flags = Get16(r + 8);
        const std::uint32_t method = Get16(r + 10);
        const std::size_t nameLen = Get16(r + 28);
        const std::size_t extraLen = Get16(r + 30);
        const std::size_t commentLen = Get16(r + 32);
        if (Get32(r + 20) == 0xFFFFFFFFu || Get32(r + 24) == 0xFFFFFFFFu ||
            Get32(r + 42) == 0xFFFFFFFFu || Get16(r + 34) != 0 || method == 99) {
            return std::nullopt;  // ZIP64 sizes, another disk, AES
        }
        const std::size_t variable = nameLen + extraLen + commentLen;
        if (dirEnd - at - kDirRecord < variable)
            return std::nullopt;
        const unsigned char* name = r + kDirRecord;
        const unsigned char* comment = name + nameLen + extraLen;
        if ((flags & 0x0800) != 0 &&
            (!PlainAscii(name, nameLen) || !PlainAscii(comment, commentLen))) {
            return std::nullopt;
        }
        if (!WholeExtraFields(name + nameLen, extraLen))
            return std::nullopt;
        at += kDirRecord + variable;
    }
    if (at != dirEnd)
        return std::nullopt;
    return entries;
}

std::int64_t CountEntries(const fs::path& path) {
    fs::path found;
    const int fd = OpenArchive(path, found);
    if (fd < 0)
        return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size <= kWholeReadBytes) {
        const auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
        const bool whole = ReadWhole(fd, bytes.get(), static_cast<std::size_t>(size));
        ::close(fd);
        if (!whole)
            return 0;  // changed or unreadable while read, as a reader finds it
        if (const auto count =
                DirectoryEntryCount({bytes.get(), static_cast<std::size_t>(size)}))
            return *count;
    } else {
        ::close(fd);
    }
    return ZipReader(found).EntryCount();
}

bool IsPlainMemberName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

int ExtractMembers(const fs::path& archive, const fs::path& folder,
                   const std::function<bool(std::string_view)>& accept, Extract kind) {
    const ZipReader reader(archive);
    int written = 0;
    const std::int64_t n = reader.EntryCount();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string name = reader.EntryName(i);
        if (!IsPlainMemberName(name) || (accept && !accept(name)))
            continue;
        const auto bytes = reader.ReadEntry(i);
        if (!bytes)
            continue;  // a damaged member extracts nothing
        const fs::path target = FindPathIgnoringCase(folder / name);
        if (kind == Extract::Scratch)
            WriteScratchFile(target, *bytes);
        else
            WriteFileAtomic(target, *bytes);
        ++written;
    }
    return written;
}

void WriteArchive(const fs::path& path, const std::vector<Member>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const std::string reason = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw IoError(path, "cannot create the archive: " + reason);
    }
    for (const Member& member : members) {
        zip_source_t* source =
            zip_source_buffer(archive, member.Bytes.data(), member.Bytes.size(), 0);
        if (!source || zip_file_add(archive, member.Name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            const std::string reason = zip_strerror(archive);
            zip_discard(archive);
            throw IoError(path, "cannot add " + member.Name + ": " + reason);
        }
    }
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw IoError(path, "cannot write the archive: " + reason);
    }
}

}  // namespace platform::zip
