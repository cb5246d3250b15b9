#pragma once

#include <QWidget>

#include <vector>

#include "engine/wizard/wizard.h"
#include "engine/wizard/wizard_results.h"

class IStepRuns;
class IStepWindow;
class ISubmissionData;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// Step 5 (Report): the submission's results and totals, and its completion.
class ReportStep : public QWidget {
  public:
    ReportStep(IStepWindow& window, ISubmissionData& data, IStepRuns& runs, QWidget* parent);

    // The page is shown with the step lines of both run pages in the order they ran.
    void Shown(bool userStopped, const std::vector<engine::StepEntry>& entries);
    engine::WizardMove Button39Click(bool userStopped);  // "&Complete Submission"
    void ClearLists();                                   // the three result lists emptied
    const engine::SubmissionHistory& History() const { return history_; }

    QTabWidget* ResultPages;
    QTreeWidget* SuccessList;
    QTreeWidget* FailedList;
    QTreeWidget* SkippedList;
    QLabel* Res[10];
    QPushButton* Button38;  // "&Export Submission Report"
    QPushButton* Button39;

  private:
    IStepWindow& window_;
    ISubmissionData& data_;
    IStepRuns& runs_;
    engine::SubmissionHistory history_;
};
