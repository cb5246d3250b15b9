#pragma once

#include <QWidget>
#include <vector>

#include "engine/wizard/wizard_results.h"

class IStepHost;
class QPushButton;
class QTreeWidget;

// Step 4 (Errors Report): the errors the runs met, with their likely reasons and solutions.
class ErrorsReportStep : public QWidget {
  public:
    ErrorsReportStep(IStepHost& host, QWidget* parent);

    void Shown();          // the page is shown
    void Button34Click();  // "P&roceed"
    const std::vector<engine::ErrorListRow>& Rows() const { return errorRows_; }

    QTreeWidget* ErrorsListV;
    QPushButton* Button34;
    QPushButton* Button36;       // the error report
    QPushButton* SpeedButton12;  // what the error report holds
    QPushButton* BitBtn13;       // "&Export Error Report"

  private:
    IStepHost& host_;
    std::vector<engine::ErrorListRow> errorRows_;
};
