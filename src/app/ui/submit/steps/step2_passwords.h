#pragma once

#include <QWidget>
#include <vector>

#include "engine/wizard/wizard.h"

class IStepWindow;
class ISubmissionData;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace sitedb::ui {
class TForm10;
}  // namespace sitedb::ui

// Step 2 (New passwords): the accounts of the sites the main submit left pending, entered by
// the user before the final submit.
class PasswordsStep : public QWidget {
  public:
    PasswordsStep(IStepWindow& window, ISubmissionData& data, QWidget* parent);

    // The page is shown; restoringStep is the step a resume is putting back (0: none).
    engine::WizardMove Shown(int restoringStep, bool stopRequested);
    void Passwords2Click();
    void Button30Click();                // "&Prev. Site"
    void Button31Click();                // "&Next Site"
    void Button70Click();                // "Edit"
    void Button6Click();                 // "OK" beside the login edits
    engine::WizardMove Button33Click();  // "Proceed"

    QLineEdit* DefaultLogin2;
    QLineEdit* DefaultEmailLogin2;
    QLineEdit* DefaultPassword2;
    QTreeWidget* Passwords2;
    QLabel* SiteName2;
    QLabel* LoginLabel2;
    QLineEdit* Login2;
    QLineEdit* Password2;
    QPushButton* Button6;
    QPushButton* Button30;
    QPushButton* Button31;
    QPushButton* Button70;
    QPushButton* Button33;

  private:
    QHBoxLayout* BuildDefaults();
    void BuildSiteFields();
    void Connect();
    void ShowPasswordRow(int row);
    void FillPasswordRow(int row);

    IStepWindow& window_;
    ISubmissionData& data_;
    std::vector<engine::PasswordRow> passwordRows_;
    sitedb::ui::TForm10* form10_ = nullptr;
};
