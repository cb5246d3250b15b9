#pragma once

#include <QWidget>

#include "engine/wizard/wizard_results.h"

class IStepHost;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// Step 5 (Report): the submission's results and totals, and its completion.
class ReportStep : public QWidget {
  public:
    ReportStep(IStepHost& host, QWidget* parent);

    void Shown();          // the page is shown
    void Button39Click();  // "&Complete Submission"
    void ClearLists();     // the three result lists emptied
    const engine::SubmissionHistory& History() const { return history_; }

    QTabWidget* ResultPages;
    QTreeWidget* SuccessList;
    QTreeWidget* FailedList;
    QTreeWidget* SkippedList;
    QLabel* Res[10];
    QPushButton* Button38;  // "&Export Submission Report"
    QPushButton* Button39;

  private:
    IStepHost& host_;
    engine::SubmissionHistory history_;
};
