// A site archive's member count as the first start takes it from the zip directory, against
// the count the archive library opens the same bytes with: where the directory reader
// answers, the two agree. Each input is read as it is, and again with a run of filler
// bytes let in, so short inputs reach the lengths where the end record's search stops.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/zip/zip_archive.h"

namespace {

// What the reader gets from the library for these bytes, opened as it opens a small archive.
std::int64_t LibraryCount(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    std::int64_t count = 0;
    if (zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error)) {
        if (zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error)) {
            const zip_int64_t n = zip_get_num_entries(archive, 0);
            count = n < 0 ? 0 : n;
            zip_discard(archive);
        } else {
            zip_source_free(source);
        }
    }
    zip_error_fini(&error);
    return count;
}

void Compare(std::string_view bytes) {
    const auto counted = platform::zip::DirectoryEntryCount(bytes);
    if (counted)
        fuzz::Require(*counted == LibraryCount(bytes), "the directory's count is the library's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Compare(input);
    // Five leading bytes: how many filler bytes (up to 131,071, the filler being the top
    // seven bits of the third byte) and where in the rest they go.
    if (size < 5)
        return 0;
    const std::size_t count = data[0] | std::size_t{data[1]} << 8 | std::size_t{data[2] & 1u} << 16;
    const char filler = static_cast<char>(data[2] >> 1);
    const std::string_view rest = input.substr(5);
    const std::size_t at = std::min<std::size_t>(data[3] | std::size_t{data[4]} << 8, rest.size());
    std::string grown;
    grown.reserve(rest.size() + count);
    grown.append(rest.substr(0, at)).append(count, filler).append(rest.substr(at));
    Compare(grown);
    return 0;
}
