#pragma once

#include "app/ui/submit/run_panel.h"

class IStepHost;

// Step 3 (Final submit): the sites step 2 left ticked run once more; the page is the step's
// run panel.
class FinalSubmitStep : public TRunPanel {
  public:
    FinalSubmitStep(IStepHost& host, QWidget* parent);

    void Shown();       // the page is shown
    void StartClick();  // "Start" / "Pause" / "Resume"

  private:
    IStepHost& host_;
};
