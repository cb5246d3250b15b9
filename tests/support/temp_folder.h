#pragma once

#include <filesystem>
#include <string>

namespace support {

// A fresh folder under the system temporary folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Writes bytes to a file, creating its folders; for fixtures.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace support
