// How a site's end is told beyond its rows: the step limit and the site's Result.txt line.
#include "engine/run/result_logs.h"
#include "engine/run/submission_run.h"

namespace engine {

std::string StepLimitReason() {
    return "The site's steps lead back to each other: the site was ended after " +
           std::to_string(kMaxStepsPerSite) + " steps.";
}

void SubmissionRun::EndAtStepLimit() {
    // Every step so far kept its own word; the row of the step not run says why the site
    // failed, so that the lists, the logs and the reports read it as the failure it is.
    model_.AddStepRow(state_.CurrentSiteName);
    stepRowAdded_ = true;
    rowMarked_ = false;
    step_.StepTitle = kStepLimitTitle;
    model_.ShowStepTitle(step_.StepTitle);
    stepState_ = -2;
    own_ = platform::SiteStatus::Error;
    state_.SiteErrorText = StepLimitReason();
    state_.HttpErrors.push_back(state_.CurrentSiteName);
    state_.HttpErrors.push_back(StepLimitReason());
    SiteEnd();
}

void SubmissionRun::AppendSiteResult() {
    if (logs_)
        logs_->AppendResult(model_);
}

}  // namespace engine
