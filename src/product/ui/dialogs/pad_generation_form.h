#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace product::ui {

// "PAD File Generation": asks for a new PAD file before a submission. The window stays open
// while the file is made or uploaded; Continue (and Escape) close it.
class TForm37 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm37(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;  // "&Generate PAD"
    QPushButton* Button2;  // "&Upload to FTP"
    QPushButton* Button3;  // "&Continue"

    std::function<void()> Generate;  // "Create PAD"
    std::function<void()> Upload;    // the "Upload Pad " dialog

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The window has no close button; Escape goes on as Continue does.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the prompt modally over the main window with the explanation in its text area; one
// window is made per parent and kept. Returns true once the user goes on.
bool ShowPadFileGeneration(QWidget* parent, const std::string& explanation,
                           std::function<void()> generate, std::function<void()> upload);

}  // namespace product::ui
