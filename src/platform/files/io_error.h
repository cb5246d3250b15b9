#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

// The one exception writers raise: which file, and why.
class IoError : public std::runtime_error {
  public:
    IoError(const std::filesystem::path& path, const std::string& reason)
        : std::runtime_error(path.string() + ": " + reason), path_(path), reason_(reason) {}

    const std::filesystem::path& path() const { return path_; }
    const std::string& reason() const { return reason_; }

  private:
    std::filesystem::path path_;
    std::string reason_;
};

// A text that was meant to be a number or a date but is not one.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
