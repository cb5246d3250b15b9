#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;

namespace product::ui {

// "Enter Company Name".
class TForm8 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm8(QWidget* parent = nullptr);
    QLineEdit* Edit1;
    void Button1Click();     // "OK"
    void Button2Click();     // "Cancel"
    void reject() override;  // Cancel and Esc empty the text

  protected:
    void showEvent(QShowEvent* event) override;  // FormShow
};

// "Enter program name and version".
class TForm9 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm9(QWidget* parent = nullptr);
    QLineEdit* Edit1;  // name
    QLineEdit* Edit2;  // version
    void Button1Click();
    void Button2Click();
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
};

// "Add Language".
class TForm11 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm11(QWidget* parent = nullptr);
    QComboBox* ComboBox1;
    void Button1Click();

  protected:
    void showEvent(QShowEvent* event) override;
};

// The three dialogs as questions; tests answer them from a script.
class IProductDialogs {
  public:
    virtual ~IProductDialogs() = default;
    virtual bool CompanyName(std::string& name) = 0;
    virtual bool ProductNameAndVersion(std::string& name, std::string& version) = 0;
    virtual bool LanguageName(std::string& language) = 0;
};

// Each dialog made on first use and kept.
class FormDialogs : public IProductDialogs {
  public:
    explicit FormDialogs(QWidget* parent) : parent_(parent) {}
    bool CompanyName(std::string& name) override;
    bool ProductNameAndVersion(std::string& name, std::string& version) override;
    bool LanguageName(std::string& language) override;

  private:
    QWidget* parent_;
    TForm8* form8_ = nullptr;
    TForm9* form9_ = nullptr;
    TForm11* form11_ = nullptr;
};

}  // namespace product::ui
