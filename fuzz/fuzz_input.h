#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace fuzz {

// A fuzz input cut into parts at NUL bytes; a part that is not there reads as empty, so
// every harness sees as many texts as it asks for whatever the input holds.
class Parts {
  public:
    Parts(const std::uint8_t* data, std::size_t size)
        : whole_(reinterpret_cast<const char*>(data), size) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= whole_.size(); ++i) {
            if (i == whole_.size() || whole_[i] == '\0') {
                parts_.push_back(whole_.substr(start, i - start));
                start = i + 1;
            }
        }
    }
    std::string_view Whole() const { return whole_; }
    std::string_view operator[](std::size_t i) const {
        return i < parts_.size() ? parts_[i] : std::string_view{};
    }
    std::size_t Count() const { return parts_.size(); }
    // A small number from the first byte of a part, for choices.
    unsigned Byte(std::size_t i) const {
        const std::string_view p = (*this)[i];
        return p.empty() ? 0u : static_cast<unsigned char>(p[0]);
    }

  private:
    std::string_view whole_;
    std::vector<std::string_view> parts_;
};

// A private folder for harnesses whose readers take a path, removed when the process ends.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvolen-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ::abort();
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A property every input must keep; a broken one ends the run like a crash, naming it.
inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken property: %s\n", what);
        ::abort();
    }
}

// The largest input worth reading whole: beyond it the harnesses only repeat themselves.
inline constexpr std::size_t kMaxInput = 1 << 16;

}  // namespace fuzz
