#pragma once

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace product::ui {

// The file pickers of the PAD import and export; tests answer them from a script.
class IPadFiles {
  public:
    virtual ~IPadFiles() = default;
    // "Open XML PAD file" in the folder; none on Cancel.
    virtual std::optional<std::filesystem::path> OpenPadFile(
        const std::filesystem::path& folder) = 0;
    // The save dialog in the folder with the name; none on Cancel. It asks nothing itself:
    // the export adds ".xml" first and then asks before replacing a file.
    virtual std::optional<std::filesystem::path> SavePadFile(const std::filesystem::path& folder,
                                                             const std::string& name) = 0;
};

// The platform's file dialogs over a parent window.
class DialogPadFiles : public IPadFiles {
  public:
    explicit DialogPadFiles(QWidget* parent) : parent_(parent) {}
    std::optional<std::filesystem::path> OpenPadFile(const std::filesystem::path& folder) override;
    std::optional<std::filesystem::path> SavePadFile(const std::filesystem::path& folder,
                                                     const std::string& name) override;

  private:
    QWidget* parent_;
};

}  // namespace product::ui
