#pragma once

#include <QDialog>
#include <functional>

#include "sitedb/sitelist/site_list_controller.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace sitedb::ui {

// "Site Properties": a site's category for the product, its account, and what the database
// says of it.
class TForm2 : public QDialog {
    Q_OBJECT
  public:
    TForm2(SiteListController& controller, QWidget* parent = nullptr);

    // Fills the dialog for a row; false (nothing shown) when there is none.
    bool Fill(int row, bool siteInfo);
    void Button1Click();  // find the specific category
    void Button2Click();  // find the selected PAD category
    void Button3Click();  // find by keywords
    void Button4Click();  // OK
    void Button6Click();  // Clear

    // Opens the site's address (only http and https reach the browser).
    std::function<void(const std::string&)> OpenAddress;

    QTabWidget* Pages;
    QLabel* SiteLabel;
    QLineEdit* SpecificCategory;
    QComboBox* PadCategories;
    QLineEdit* Keywords;
    QComboBox* Category;
    QLineEdit* Login;
    QLineEdit* Password;
    QLabel* SiteUrl;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<std::string> Entries() const;
    void Select(int index);
    QCheckBox* Info(const char* caption, const char* name);
    // The dialog's widgets, built apart from what they do.
    QWidget* BuildCategoryPage();
    QWidget* BuildSiteInfoPage();
    QHBoxLayout* BuildButtons();
    void WireBehaviour();

    SiteListController& controller_;
    SiteProperties shown_;
    int row_ = -1;
    int padCategory_ = -1;  // kept between openings
    QString keywords_;
    std::vector<QPushButton*> finds_;
    std::vector<std::pair<QCheckBox*, bool SiteProperties::*>> info_;
    QLabel* comments_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace sitedb::ui
