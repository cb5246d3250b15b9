// Step 3: the final submit of the sites step 2 left ticked.
#include <QPushButton>

#include "app/ui/submit/run_panel.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "app/ui/submit/submit_page.h"
#include "sitedb/sitelist/site_list_controller.h"

using wizard_widgets::Q;

void SubmitPage::TabSheet14Show() {
    layoutKey_ = "Step3";
    if (host_.LayOut)
        host_.LayOut();
    Status("");
    Step3->SetStartCaption(TRunPanel::StartCaption::Start);
    flow_.JobKind = 3;
    Step3->ShowIdle();
    // Only a step 3 that a resume restores shows what it was saved with; any other showing
    // (after step 2, also in a resumed submission) starts over with the ticked sites.
    const bool resume = restoringStep_ == 3;
    const int ticked = static_cast<int>(state_->SiteList->TickedSiteNames().size());
    engine::RunPageState page = model_->Page(engine::RunPage::Step3);
    if (!resume) {
        page = {};
        page.PercentLabel = "0% Complete";
        page.Counters = {ticked, 0, 0};
    }
    model_->RestorePage(engine::RunPage::Step3, page);
    Step3->ShowRows(page);
    Step3->ShowCounters(page.Counters);
    runState_.StepSitesLeft = page.Counters.Left;
    runState_.StepSitesProcessed = page.Counters.Processed;
    runState_.StepSitesSuccessful = page.Counters.Successful;
    Step3->Start->setEnabled(true);
    Step3->Skip->setEnabled(false);
    Step3->Stop->setEnabled(false);
    Step3->ShowPercent(
        resume ? page.Progress : 0,
        Q(page.PercentLabel.empty() ? std::string("0% Complete") : page.PercentLabel));
    if (!resume)
        SaveResume(3);
}

void SubmitPage::SpeedButton26Click() {
    if (!state_)
        return;
    if (Step3->Caption() != TRunPanel::StartCaption::Start) {
        PauseOrResume(Step3);
        return;
    }
    if (!LastRunOver())
        return;
    if (runState_.WorkSites.empty()) {
        Message(QMessageBox::Information, engine::kSitesGateMessage);
        return;
    }
    Step3->SetStartCaption(TRunPanel::StartCaption::Pause);
    flow_.JobKind = 3;
    Step3->Skip->setEnabled(true);
    Step3->Stop->setEnabled(true);
    StartRun(3);
}
