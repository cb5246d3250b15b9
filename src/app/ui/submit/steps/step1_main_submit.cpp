// Step 1: the "Submit" tab's entry gates and the start of the main submit.
#include "app/ui/submit/steps/step1_main_submit.h"

#include <QPushButton>

#include "app/ui/submit/steps/step_host.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "engine/resume/run_state.h"
#include "sitedb/sitelist/site_list_controller.h"
#include "sitedb/ui/site_dialogs.h"

using wizard_widgets::Q;

MainSubmitStep::MainSubmitStep(IStepHost& host, QWidget* parent)
    : TRunPanel(false, parent), host_(host) {}

void MainSubmitStep::Enter(bool resume, int ticked) {
    app::MainState& state = host_.State();
    sitedb::SiteListController& sites = *state.SiteList;
    const WizardWindow& window = host_.Window();
    const bool fieldsPass = !window.ExamineErrors || window.ExamineErrors();
    const engine::EntryGateResult gate = engine::CheckEntryGates(
        {resume, fieldsPass, ticked,
         resume ? std::vector<std::string>{} : sites.SitesWithoutCategory()});
    if (!PassEntryGate(gate))
        return;
    // A restored submission goes on from the share of its sites it had done.
    if (!resume)
        ShowPercent(0, "0% Complete");
    sites.ProcessIcons();
    if (window.SitesChanged)
        window.SitesChanged();

    AskPadPrompt(resume);
    PrepareRun(resume, ticked, gate);
}

void MainSubmitStep::DisableButtons() {
    for (QPushButton* b : {Start, Skip, Stop})
        b->setEnabled(false);
}

bool MainSubmitStep::PassEntryGate(const engine::EntryGateResult& gate) {
    if (gate.Gate == engine::EntryGate::Fields || gate.Gate == engine::EntryGate::Sites) {
        DisableButtons();
        host_.Status("");
        host_.Message(QMessageBox::Information, Q(gate.Message));
        return false;
    }
    if (gate.Gate == engine::EntryGate::Categories) {
        DisableButtons();
        host_.Status("");
        if (!form21_) {
            form21_ = new sitedb::ui::TForm21(this);
            form21_->OnOk = [this] { DisableButtons(); };
        }
        form21_->SetSites(host_.State().SiteList->SitesWithoutCategory());
        form21_->exec();
        return false;
    }
    return true;
}

void MainSubmitStep::AskPadPrompt(bool resume) {
    app::MainState& state = host_.State();
    sitedb::SiteListController& sites = *state.SiteList;
    product::ProductSession& session = *state.Product;
    const std::string prompt = engine::PadPromptText(session.VersionChanged, session.PadImported);
    if (prompt.empty())
        return;
    // "Generate PAD" reopens the product from its files, which rebuilds the site list:
    // the ticks, and a restored submission, stay as they were before the prompt.
    const std::vector<std::string> tickedBefore = sites.TickedSiteNames();
    if (!host_.AskPadPrompt(prompt))
        return;
    session.ResumeMode = resume;
    if (sites.TickedSiteNames() != tickedBefore) {
        for (int r = 0; r < static_cast<int>(sites.List.Rows.size()); ++r)
            sites.SetChecked(r, false);
        for (const std::string& name : tickedBefore)
            sites.SetChecked(sites.List.RowOf(name), true);
        if (host_.Window().SitesChanged)
            host_.Window().SitesChanged();
    }
}

void MainSubmitStep::PrepareRun(bool resume, int ticked, const engine::EntryGateResult& gate) {
    engine::SubmissionState& run = host_.RunState();
    if (!resume)
        run.WorkSites.clear();
    host_.Flow().StepChangeAllowed = false;
    run.StepSitesProcessed = 0;
    run.StepSitesSuccessful = 0;
    if (host_.Window().GetValues)
        host_.Window().GetValues();
    if (!resume) {
        host_.ClearRunPages(true);
        host_.Model().BeginRun(1);
        host_.Model().ShowCounters({ticked, 0, 0});
    }
    Start->setEnabled(gate.StartEnabled);
    Skip->setEnabled(false);
    Stop->setEnabled(false);
    host_.Status(Q(gate.Status));
}

void MainSubmitStep::Shown() {
    host_.SetLayoutKey("Step1");
    host_.SaveChanges();
}

void MainSubmitStep::StartClick() {
    if (Caption() != TRunPanel::StartCaption::Start) {
        host_.PauseOrResume(this);
        return;
    }
    if (!host_.LastRunOver())
        return;
    std::vector<std::string> sites = host_.State().SiteList->TickedSiteNames();
    if (sites.empty() &&
        !(host_.ResumeMode() && engine::EmptyRunEndsSubmission(host_.RunState()))) {
        DisableButtons();
        host_.Message(QMessageBox::Information, engine::kSitesGateMessage);
        return;
    }
    SetStartCaption(TRunPanel::StartCaption::Pause);
    host_.Flow().JobKind = 1;
    host_.RunState().WorkSites = std::move(sites);
    host_.SaveChanges();
    Skip->setEnabled(true);
    Stop->setEnabled(true);
    host_.StartRun(1);
    host_.StartRunClock();
}
