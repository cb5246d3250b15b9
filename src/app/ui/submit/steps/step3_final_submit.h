#pragma once

#include "app/ui/submit/run_panel.h"
#include "engine/wizard/wizard.h"

class IStepRuns;
class IStepWindow;
class ISubmissionData;

// Step 3 (Final submit): the sites step 2 left ticked run once more; the page is the step's
// run panel.
class FinalSubmitStep : public TRunPanel {
  public:
    FinalSubmitStep(IStepWindow& window, ISubmissionData& data, IStepRuns& runs, QWidget* parent);

    // The page is shown; restoring: a resume is putting the step back.
    engine::WizardMove Shown(bool restoring);
    void StartClick();  // "Start" / "Pause" / "Resume"

  private:
    IStepWindow& window_;
    ISubmissionData& data_;
    IStepRuns& runs_;
};
