// Step 1: the "Submit" tab shown, its entry gates, and the start of the main submit.
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/ui/submit/run_panel.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "app/ui/submit/submit_page.h"
#include "sitedb/sitelist/site_list_controller.h"
#include "sitedb/ui/site_dialogs.h"

using wizard_widgets::Q;

void SubmitPage::TabSheet4Show() {
    if (!state_ || !state_->SiteList || run_)
        return;
    if (!state_->Product || !state_->Product->HasOpenProduct()) {
        // Nothing opened on the "Product" page: there is nothing to submit or to save.
        DisableStep1Buttons();
        return;
    }
    sitedb::SiteListController& sites = *state_->SiteList;
    const bool resume = ResumeMode();
    EnterStep1();

    const int ticked = static_cast<int>(sites.TickedSiteNames().size());
    ResetRunPanels(resume, ticked);

    const bool fieldsPass = !host_.ExamineErrors || host_.ExamineErrors();
    const engine::EntryGateResult gate = engine::CheckEntryGates(
        {resume, fieldsPass, ticked,
         resume ? std::vector<std::string>{} : sites.SitesWithoutCategory()});
    if (!PassEntryGate(gate))
        return;
    // A restored submission goes on from the share of its sites it had done.
    if (!resume)
        Step1->ShowPercent(0, "0% Complete");
    sites.ProcessIcons();
    if (host_.SitesChanged)
        host_.SitesChanged();

    AskPadPrompt(resume);
    PrepareStep1Run(resume, ticked, gate);
}

void SubmitPage::DisableStep1Buttons() {
    for (QPushButton* b : {Step1->Start, Step1->Skip, Step1->Stop})
        b->setEnabled(false);
}

// The wizard brought to step 1 with the site icons brought up to date.
void SubmitPage::EnterStep1() {
    sitedb::SiteListController& sites = *state_->SiteList;
    Step1->HTTPTimeoutLabel->hide();
    Step3->HTTPTimeoutLabel->hide();
    sites.ProcessIcons();
    if (host_.SitesChanged)
        host_.SitesChanged();
    Button36->setEnabled(true);
    const bool onStep1 = Step() == 1;
    flow_.StepChangeAllowed = true;
    ShowStep(1);
    if (onStep1)
        TabSheet12Show();
    flow_.StepChangeAllowed = false;
}

// A new submission starts from empty run panels; a resumed one keeps what it restored.
void SubmitPage::ResetRunPanels(bool resume, int ticked) {
    if (!resume) {
        runState_.StepSitesLeft = ticked;
        if (host_.CorrectSizes)
            host_.CorrectSizes();
        for (TRunPanel* panel : {Step1, Step3}) {
            panel->ShowCounters({});
            panel->ShowPercent(0, "0% Complete");
        }
    }
    for (TRunPanel* panel : {Step1, Step3})
        panel->ShowIdle();
    Step1->SetStartCaption(TRunPanel::StartCaption::Start);
}

bool SubmitPage::PassEntryGate(const engine::EntryGateResult& gate) {
    if (gate.Gate == engine::EntryGate::Fields || gate.Gate == engine::EntryGate::Sites) {
        DisableStep1Buttons();
        Status("");
        Message(QMessageBox::Information, Q(gate.Message));
        return false;
    }
    if (gate.Gate == engine::EntryGate::Categories) {
        DisableStep1Buttons();
        Status("");
        if (!form21_) {
            form21_ = new sitedb::ui::TForm21(this);
            form21_->OnOk = [this] { DisableStep1Buttons(); };
        }
        form21_->SetSites(state_->SiteList->SitesWithoutCategory());
        form21_->exec();
        return false;
    }
    return true;
}

void SubmitPage::AskPadPrompt(bool resume) {
    sitedb::SiteListController& sites = *state_->SiteList;
    product::ProductSession& session = *state_->Product;
    const std::string prompt = engine::PadPromptText(session.VersionChanged, session.PadImported);
    if (prompt.empty() || !PadPrompt)
        return;
    // "Generate PAD" reopens the product from its files, which rebuilds the site list:
    // the ticks, and a restored submission, stay as they were before the prompt.
    const std::vector<std::string> tickedBefore = sites.TickedSiteNames();
    PadPrompt(prompt);
    session.ResumeMode = resume;
    if (sites.TickedSiteNames() != tickedBefore) {
        for (int r = 0; r < static_cast<int>(sites.List.Rows.size()); ++r)
            sites.SetChecked(r, false);
        for (const std::string& name : tickedBefore)
            sites.SetChecked(sites.List.RowOf(name), true);
        if (host_.SitesChanged)
            host_.SitesChanged();
    }
}

void SubmitPage::PrepareStep1Run(bool resume, int ticked, const engine::EntryGateResult& gate) {
    if (!resume)
        runState_.WorkSites.clear();
    flow_.StepChangeAllowed = false;
    runState_.StepSitesProcessed = 0;
    runState_.StepSitesSuccessful = 0;
    if (host_.GetValues)
        host_.GetValues();
    if (!resume) {
        ClearRunPages(true);
        model_->BeginRun(1);
        model_->ShowCounters({ticked, 0, 0});
    }
    Step1->Start->setEnabled(gate.StartEnabled);
    Step1->Skip->setEnabled(false);
    Step1->Stop->setEnabled(false);
    Status(Q(gate.Status));
}

void SubmitPage::TabSheet4Hide() {
    Status("");
}

void SubmitPage::TabSheet12Show() {
    layoutKey_ = "Step1";
    if (host_.LayOut)
        host_.LayOut();
    SaveChanges();
}

void SubmitPage::SpeedButton8Click() {
    if (!state_)
        return;
    if (Step1->Caption() != TRunPanel::StartCaption::Start) {
        PauseOrResume(Step1);
        return;
    }
    if (!LastRunOver())
        return;
    std::vector<std::string> sites = state_->SiteList->TickedSiteNames();
    if (sites.empty()) {
        DisableStep1Buttons();
        Message(QMessageBox::Information, engine::kSitesGateMessage);
        return;
    }
    Step1->SetStartCaption(TRunPanel::StartCaption::Pause);
    flow_.JobKind = 1;
    runState_.WorkSites = std::move(sites);
    SaveChanges();
    Step1->Skip->setEnabled(true);
    Step1->Stop->setEnabled(true);
    StartRun(1);
    submissionTimer_->start();
}
