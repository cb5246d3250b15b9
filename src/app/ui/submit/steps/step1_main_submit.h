#pragma once

#include "app/ui/submit/run_panel.h"
#include "engine/wizard/wizard.h"

class IStepHost;
namespace sitedb::ui {
class TForm21;
}  // namespace sitedb::ui

// Step 1 (Main submit): the entry gates of the "Submit" tab, the "PAD File Generation" prompt
// and the start of the main submit; the page is the step's run panel.
class MainSubmitStep : public TRunPanel {
  public:
    MainSubmitStep(IStepHost& host, QWidget* parent);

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

    IStepHost& host_;
    sitedb::ui::TForm21* form21_ = nullptr;
};
