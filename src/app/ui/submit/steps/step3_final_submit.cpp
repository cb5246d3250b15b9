// Step 3: the final submit of the sites step 2 left ticked.
#include "app/ui/submit/steps/step3_final_submit.h"

#include <QPushButton>

#include "app/ui/submit/steps/step_host.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "engine/resume/run_state.h"
#include "sitedb/sitelist/site_list_controller.h"

using wizard_widgets::Q;

FinalSubmitStep::FinalSubmitStep(IStepHost& host, QWidget* parent)
    : TRunPanel(true, parent), host_(host) {}

void FinalSubmitStep::Shown() {
    host_.SetLayoutKey("Step3");
    host_.Status("");
    SetStartCaption(TRunPanel::StartCaption::Start);
    host_.Flow().JobKind = 3;
    ShowIdle();
    // Only a step 3 that a resume restores shows what it was saved with; any other showing
    // (after step 2, also in a resumed submission) starts over with the ticked sites.
    const bool resume = host_.RestoringStep() == 3;
    const int ticked = static_cast<int>(host_.State().SiteList->TickedSiteNames().size());
    engine::RunPageModel& model = host_.Model();
    engine::RunPageState page = model.Page(engine::RunPage::Step3);
    if (!resume) {
        page = {};
        page.PercentLabel = "0% Complete";
        page.Counters = {ticked, 0, 0};
    }
    model.RestorePage(engine::RunPage::Step3, page);
    ShowRows(page);
    ShowCounters(page.Counters);
    engine::SubmissionState& run = host_.RunState();
    run.StepSitesLeft = page.Counters.Left;
    run.StepSitesProcessed = page.Counters.Processed;
    run.StepSitesSuccessful = page.Counters.Successful;
    Start->setEnabled(true);
    Skip->setEnabled(false);
    Stop->setEnabled(false);
    ShowPercent(resume ? page.Progress : 0,
                Q(page.PercentLabel.empty() ? std::string("0% Complete") : page.PercentLabel));
    if (!resume)
        host_.SaveResume(3);
}

void FinalSubmitStep::StartClick() {
    if (Caption() != TRunPanel::StartCaption::Start) {
        host_.PauseOrResume(this);
        return;
    }
    if (!host_.LastRunOver())
        return;
    if (host_.RunState().WorkSites.empty() &&
        !(host_.ResumeMode() && engine::EmptyRunEndsSubmission(host_.RunState()))) {
        host_.Message(QMessageBox::Information, engine::kSitesGateMessage);
        return;
    }
    SetStartCaption(TRunPanel::StartCaption::Pause);
    host_.Flow().JobKind = 3;
    Skip->setEnabled(true);
    Stop->setEnabled(true);
    host_.StartRun(3);
}
