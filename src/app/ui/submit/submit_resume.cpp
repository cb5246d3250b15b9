// The resume of an unfinished submission: what each step saves and how it is put back.
#include <optional>

#include "app/ui/submit/run_panel.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "app/ui/submit/submit_page.h"
#include "engine/resume/resume_reader.h"
#include "platform/files/io_error.h"
#include "sitedb/sitelist/site_list_controller.h"

using wizard_widgets::Q;

void SubmitPage::SaveResume(int jobKind) {
    engine::ResumeStateInput input;
    input.ProductFolder = ProductFolder();
    input.JobKind = jobKind;
    engine::FillResumePages(*model_, input);
    input.WorkSites = runState_.WorkSites;
    // Step 2 has no sites left to run; step 3 begins at its first.
    input.WorkPosition = jobKind == 2 ? input.WorkSites.size() : 0;
    input.PendingSites = runState_.PendingSites;
    input.HttpErrors = runState_.HttpErrors;
    input.Totals = state_->Totals;
    input.LastPages = runState_.LastPages;
    if (run_) {
        // The worker is still on (it waits in its last display call): its writer keeps the
        // order of the saves.
        writer_->PostResume(std::move(input));
        writer_->Flush();
        return;
    }
    try {
        engine::SaveResumeState(input);
    } catch (const platform::IoError& e) {
        Status(QString("Cannot save the resume state: %1").arg(e.what()));
    }
}

void SubmitPage::OpenResumeInfo(const std::filesystem::path& folder) {
    if (!state_)
        return;
    std::optional<engine::ResumeInfo> info = engine::ReadResumeInfo(folder);
    if (!info) {
        Status("The unfinished submission could not be read.");
        return;
    }
    state_->Product->ResumeMode = true;
    engine::RestoreResumeState(*info, runState_);
    runState_.WorkSites.clear();  // the names the site list holds, below

    sitedb::SiteListController& sites = *state_->SiteList;
    for (int r = 0; r < static_cast<int>(sites.List.Rows.size()); ++r)
        sites.SetChecked(r, false);
    for (const std::string& name : info->Sites) {
        for (int r = 0; r < static_cast<int>(sites.List.Rows.size()); ++r) {
            if (sites.List.Rows[static_cast<std::size_t>(r)].Caption != name)
                continue;
            sites.SetChecked(r, true);
            runState_.WorkSites.push_back(name);
        }
    }
    if (host_.SitesChanged)
        host_.SitesChanged();

    flow_.JobKind = info->JobKind;
    for (engine::RunPage page : {engine::RunPage::Step1, engine::RunPage::Step3}) {
        const engine::RunPageState state = engine::ResumedPage(*info, page);
        model_->RestorePage(page, state);
        TRunPanel* panel = page == engine::RunPage::Step1 ? Step1 : Step3;
        panel->ShowRows(state);
        panel->ShowCounters(state.Counters);
        panel->ShowPercent(state.Progress, Q(state.PercentLabel));
    }
    state_->Totals = info->Totals;

    restoringStep_ = info->JobKind;
    if (host_.ShowMainPage)
        host_.ShowMainPage(app::MainPageKind::Submit);
    flow_.StepChangeAllowed = true;
    ShowStep(info->JobKind);
    flow_.StepChangeAllowed = false;
    restoringStep_ = 0;
}

void SubmitPage::DeleteResumeInfo(const std::filesystem::path& folder) {
    engine::DeleteResumeInfo(folder);
}
