#pragma once

#include <optional>
#include <string>

class QWidget;

namespace product::ui {

// The open-file dialog of the editor's pickers; tests answer it themselves.
class IFileDialog {
  public:
    virtual ~IFileDialog() = default;
    // Shows the dialog with its file name empty; the chosen path, or nothing on Cancel.
    // `filter` holds name filters as "description (patterns);;...".
    virtual std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                                const std::string& folder) = 0;
};

// The desktop's open-file dialog over a parent window.
class QtFileDialog : public IFileDialog {
  public:
    explicit QtFileDialog(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                        const std::string& folder) override;

  private:
    QWidget* parent_;
};

}  // namespace product::ui
