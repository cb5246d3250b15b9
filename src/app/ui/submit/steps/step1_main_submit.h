#pragma once

#include "app/ui/submit/run_panel.h"
#include "engine/wizard/wizard.h"

class IStepRuns;
class IStepWindow;
class ISubmissionData;
namespace sitedb::ui {
class TForm21;
}  // namespace sitedb::ui

// Step 1 (Main submit): the entry gates of the "Submit" tab, the "PAD File Generation" prompt
// and the start of the main submit; the page is the step's run panel.
class MainSubmitStep : public TRunPanel {
  public:
    MainSubmitStep(IStepWindow& window, ISubmissionData& data, IStepRuns& runs, QWidget* parent);

    // The rest of the tab's entry once the wizard shows step 1 with idle run pages.
    void Enter(bool resume, int ticked);
    void Shown();       // the page is shown
    void StartClick();  // "Start" / "Pause" / "Resume"
    void DisableButtons();

  private:
    // False when a gate keeps the submission from starting.
    bool PassEntryGate(const engine::EntryGateResult& gate);
    void AskPadPrompt(bool resume);
    void PrepareRun(bool resume, int ticked, const engine::EntryGateResult& gate);

    IStepWindow& window_;
    ISubmissionData& data_;
    IStepRuns& runs_;
    sitedb::ui::TForm21* form21_ = nullptr;
};
