#include "platform/zip/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>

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

}  // namespace

ZipReader::ZipReader(const fs::path& path, ReadLimits limits) : limits_(limits) {
    const fs::path found = FindPathIgnoringCase(path);
    const int fd = ::open(found.c_str(), O_RDONLY | O_CLOEXEC);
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
    std::size_t got = 0;
    while (got < bytes_.size()) {
        const ssize_t n = ::read(fd, bytes_.data() + got, bytes_.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != bytes_.size())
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

std::int64_t CountEntries(const fs::path& path) {
    return ZipReader(path).EntryCount();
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
