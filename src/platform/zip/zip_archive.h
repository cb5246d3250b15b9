#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace platform::zip {

// One member of an archive, read whole into memory.
struct Member {
    std::string Name;   // as stored in the archive
    std::string Bytes;  // the member's content, byte for byte
};

// How much a reader takes out of one archive. Archives come from a download server, and their
// directory states sizes that nothing checks: a member over MemberBytes, one that would take
// the archive's members past TotalBytes, or one whose stated sizes do not fit the archive
// file reads as nothing.
struct ReadLimits {
    std::uint64_t MemberBytes = std::uint64_t{16} << 20;
    std::uint64_t TotalBytes = std::uint64_t{64} << 20;
};

// A ZIP archive opened for reading (no password). An archive that is missing or damaged opens
// as empty: no entries, nothing to read. No dialog, no message: callers decide what to say.
class ZipReader {
  public:
    explicit ZipReader(const std::filesystem::path& path, ReadLimits limits = {});
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool IsOpen() const { return archive_ != nullptr; }
    // Number of entries; 0 for a missing or damaged archive.
    std::int64_t EntryCount() const;
    // The stored name of entry i.
    std::string EntryName(std::int64_t i) const;
    // The content of entry i, streamed and checked against its stated size and the limits;
    // nullopt when it cannot be read whole (damaged, truncated, encrypted, too large).
    std::optional<std::string> ReadEntry(std::int64_t i) const;
    // Index of the first entry whose name equals `name` ignoring ASCII case; -1 when none.
    std::int64_t FindEntryIgnoringCase(std::string_view name) const;

  private:
    std::string bytes_;  // a small archive's file, read whole; outlives archive_
    ::zip* archive_ = nullptr;
    std::uint64_t fileSize_ = 0;
    ReadLimits limits_;
    mutable std::uint64_t handedOut_ = 0;  // bytes of the members read so far
};

// Entries of the archive at path; 0 for a missing or damaged one.
std::int64_t CountEntries(const std::filesystem::path& path);

// Entries of an archive held in memory, read from its directory as the reader above would
// read it on opening; nullopt when the archive is not laid out the plain way (several end
// records, ZIP64, several disks, AES, a record that is not whole), which only opening tells.
std::optional<std::int64_t> DirectoryEntryCount(std::string_view bytes);

// A member name that can be written as a file of its own: no folder part, no absolute name,
// not "." or "..", no control bytes. Anything else is never extracted.
bool IsPlainMemberName(std::string_view name);

// Whether extracted files must survive a crash. Files of the run's temporary folder are
// scratch: they are not flushed to the disk.
enum class Extract { Durable, Scratch };

// Extracts into `folder` (which must exist) every member whose name is plain and for which
// `accept` (when given) says yes, overwriting files of the same name. A member that cannot be
// read extracts nothing. Returns how many were written. Raises IoError when a file cannot be
// written.
int ExtractMembers(const std::filesystem::path& archive, const std::filesystem::path& folder,
                   const std::function<bool(std::string_view)>& accept = nullptr,
                   Extract kind = Extract::Durable);

// Writes a new archive holding the members in order (deflated), replacing any file at path.
// Raises IoError on failure.
void WriteArchive(const std::filesystem::path& path, const std::vector<Member>& members);

}  // namespace platform::zip
