#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "sitedb/sitelist/site_list_controller.h"

class QCheckBox;
class QDateEdit;
class QListWidget;
class QPushButton;

namespace sitedb::ui {

// "Columns Editor": the layout's columns with their ticks, in order.
class TForm16 : public QDialog {
    Q_OBJECT
  public:
    TForm16(SiteListController& controller, QWidget* parent = nullptr);

    void FormShow();      // the list from "columns.ini"
    void Button5Click();  // OK
    std::vector<ColumnEditorEntry> Entries() const;
    QListWidget* ListView1;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void Fill(const std::vector<ColumnEditorEntry>& entries, int current);
    void Moved(int (*move)(std::vector<ColumnEditorEntry>&, int));
    void ListView1Click();
    SiteListController& controller_;
    bool filling_ = false;
};

// "Site's Filter".
class TForm17 : public QDialog {
    Q_OBJECT
  public:
    TForm17(SiteListController& controller, QWidget* parent = nullptr);

    void FormShow();
    void Button5Click();  // OK
    QCheckBox* Box(bool FilterR::*field) const;
    QListWidget* Languages;
    QDateEdit* Date;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    SiteListController& controller_;
    std::vector<std::pair<bool FilterR::*, QCheckBox*>> boxes_;
};

// "Blacklisted sites".
class TForm43 : public QDialog {
    Q_OBJECT
  public:
    TForm43(SiteListController& controller, QWidget* parent = nullptr);

    void Fill();          // the list from the blacklist
    void Button1Click();  // OK (also Enter and Esc)
    void Button2Click();  // remove the selected entries
    QListWidget* BlackList;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    SiteListController& controller_;
};

// "Categories must be selected".
class TForm21 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm21(QWidget* parent = nullptr);
    void SetSites(const std::vector<std::string>& names);
    // What "OK" does besides closing (the Step 1 "Start" button is disabled).
    std::function<void()> OnOk;
    QListWidget* ListBox1;
};

}  // namespace sitedb::ui
