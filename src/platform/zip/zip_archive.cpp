#include "platform/zip/zip_archive.h"

#include <zip.h>

#include "platform/ascii_case.h"
#include "platform/atomic_file.h"
#include "platform/io_error.h"
#include "platform/path_case.h"

namespace platform::zip {
namespace fs = std::filesystem;

ZipReader::ZipReader(const fs::path& path) {
    const fs::path found = FindPathIgnoringCase(path);
    int error = 0;
    archive_ = zip_open(found.c_str(), ZIP_RDONLY, &error);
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
        !(st.valid & ZIP_STAT_SIZE)) {
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(i), 0);
    if (!file)
        return std::nullopt;
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.size));
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (zip_fclose(file) != 0)
        ok = false;  // a checksum mismatch shows here
    if (!ok)
        return std::nullopt;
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
                   const std::function<bool(std::string_view)>& accept) {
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
        WriteFileAtomic(FindPathIgnoringCase(folder / name), *bytes);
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
