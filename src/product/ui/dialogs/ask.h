#pragma once

#include <string>

class QWidget;

namespace product::ui {

// The questions and notices of the product pages; tests answer them from a script.
class IAsk {
  public:
    virtual ~IAsk() = default;
    virtual void Information(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
    // Confirmation with Yes and No; true for Yes.
    virtual bool YesNo(const std::string& text) = 0;
    // Confirmation with OK and Cancel; true for OK.
    virtual bool OkCancel(const std::string& text) = 0;
};

// Message boxes over a parent window; texts are shown as plain text.
class MessageBoxAsk : public IAsk {
  public:
    explicit MessageBoxAsk(QWidget* parent) : parent_(parent) {}
    void Information(const std::string& text) override;
    void Error(const std::string& text) override;
    bool YesNo(const std::string& text) override;
    bool OkCancel(const std::string& text) override;

  private:
    QWidget* parent_;
};

}  // namespace product::ui
