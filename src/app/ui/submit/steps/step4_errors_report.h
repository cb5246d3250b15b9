#pragma once

#include <QWidget>
#include <vector>

#include "engine/wizard/wizard.h"
#include "engine/wizard/wizard_results.h"

class IStepWindow;
class ISubmissionData;
class QPushButton;
class QTreeWidget;

// Step 4 (Errors Report): the errors the runs met, with their likely reasons and solutions.
class ErrorsReportStep : public QWidget {
  public:
    ErrorsReportStep(IStepWindow& window, ISubmissionData& data, QWidget* parent);

    // The page is shown with the step lines of both run pages in the order they ran.
    void Shown(bool userStopped, const std::vector<engine::StepEntry>& entries);
    engine::WizardMove Button34Click();  // "P&roceed"
    const std::vector<engine::ErrorListRow>& Rows() const { return errorRows_; }

    QTreeWidget* ErrorsListV;
    QPushButton* Button34;
    QPushButton* Button36;       // the error report
    QPushButton* SpeedButton12;  // what the error report holds
    QPushButton* BitBtn13;       // "&Export Error Report"

  private:
    IStepWindow& window_;
    ISubmissionData& data_;
    std::vector<engine::ErrorListRow> errorRows_;
};
