#include "engine/run/headless_driver.h"

#include <algorithm>

#include "engine/run/site_account.h"
#include "engine/wizard/wizard.h"
#include "sitedb/site_database.h"

namespace engine {

namespace {

const char* PageName(RunPage page) {
    return page == RunPage::Step1 ? "1" : "3";
}

}  // namespace

RecordingRunView::RecordingRunView(sitedb::SiteAccounts* accounts,
                                   std::filesystem::path accountsFile)
    : accounts_(accounts), accountsFile_(std::move(accountsFile)) {}

void RecordingRunView::Record(const std::string& name, const std::string& detail) {
    std::function<void(const std::string&)> onCall;
    const std::string call = detail.empty() ? name : name + " " + detail;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(counts_.begin(), counts_.end(),
                               [&](const auto& entry) { return entry.first == name; });
        if (it == counts_.end())
            counts_.emplace_back(name, 1);
        else
            ++it->second;
        if (keepCalls_)
            calls_.push_back(call);
        onCall = onCall_;
    }
    if (onCall)
        onCall(call);
}

void RecordingRunView::ShowCounters(RunPage page, const RunCounters& c) {
    Record("ShowCounters", std::string(PageName(page)) + " " + std::to_string(c.Left) + "/" +
                               std::to_string(c.Processed) + "/" + std::to_string(c.Successful));
}
void RecordingRunView::DisableRunButtons() {
    Record("DisableRunButtons");
}
void RecordingRunView::EnableRunButtons() {
    Record("EnableRunButtons");
}
bool RecordingRunView::ValidateLinksModal() {
    Record("ValidateLinksModal");
    std::lock_guard lock(mutex_);
    return linksPass_;
}
void RecordingRunView::HideMailProgress(RunPage) {
    Record("HideMailProgress");
}
void RecordingRunView::ShowMailProgress(RunPage) {
    Record("ShowMailProgress");
}
void RecordingRunView::SetMailProgress(RunPage, int position) {
    Record("SetMailProgress", std::to_string(position));
}
void RecordingRunView::ShowCurrentSite(RunPage, const std::string& site) {
    Record("ShowCurrentSite", site);
}
void RecordingRunView::AddSiteRow(RunPage page, const SiteRow& row) {
    Record("AddSiteRow", std::string(PageName(page)) + " " + row.Site);
}
void RecordingRunView::AddStepRow(RunPage page, const StepRow& row) {
    Record("AddStepRow", std::string(PageName(page)) + " " + row.Site);
}
void RecordingRunView::SetSiteResult(RunPage, const std::string& result) {
    Record("SetSiteResult", result);
}
void RecordingRunView::SetStepAction(RunPage, const std::string& action) {
    Record("SetStepAction", action);
}
void RecordingRunView::SetStepResult(RunPage, const std::string& result) {
    Record("SetStepResult", result);
}
void RecordingRunView::RemoveTopRows(RunPage, int siteRows, int stepRows) {
    Record("RemoveTopRows", std::to_string(siteRows) + " " + std::to_string(stepRows));
}
void RecordingRunView::HideTimeoutLabel(RunPage) {
    Record("HideTimeoutLabel");
}
void RecordingRunView::ShowChannelLeds(RunPage, const ChannelLamps& lamps) {
    Record("ShowChannelLeds", lamps.Http ? "HTTP" : lamps.Email ? "EMAIL" : "FTP");
}
void RecordingRunView::ShowAction(RunPage, const std::string& text) {
    Record("ShowAction", text);
}
void RecordingRunView::ShowPercentComplete(RunPage, int position, const std::string&) {
    Record("ShowPercentComplete", std::to_string(position));
}
void RecordingRunView::ShowStatus(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        statusLines_.push_back(text);
    }
    Record("ShowStatus", text);
}
void RecordingRunView::UncheckCurrentSite(const std::string& site) {
    {
        std::lock_guard lock(mutex_);
        unchecked_.push_back(site);
    }
    Record("UncheckCurrentSite", site);
}
void RecordingRunView::StoreSiteAccount(const std::string& site, const std::string& login,
                                        const std::string& password) {
    if (accounts_ != nullptr) {
        std::lock_guard lock(mutex_);
        engine::StoreSiteAccount(*accounts_, site, login, password);
        if (!accountsFile_.empty())
            sitedb::SaveProgramPasswords(accountsFile_, *accounts_);
    }
    Record("StoreSiteAccount", site);
}
void RecordingRunView::ShowErrorBox(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        errorBoxes_.push_back(text);
    }
    Record("ShowErrorBox", text);
}
void RecordingRunView::GoToNextStep() {
    Record("GoToNextStep");
}

void RecordingRunView::SetAccountsFile(std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    accountsFile_ = std::move(file);
}

void RecordingRunView::SetLinksPass(bool pass) {
    std::lock_guard lock(mutex_);
    linksPass_ = pass;
}

void RecordingRunView::SetOnCall(std::function<void(const std::string&)> onCall) {
    std::lock_guard lock(mutex_);
    onCall_ = std::move(onCall);
}

void RecordingRunView::SetKeepCalls(bool keep) {
    std::lock_guard lock(mutex_);
    keepCalls_ = keep;
}

std::vector<std::string> RecordingRunView::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

int RecordingRunView::Count(const std::string& callName) const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, count] : counts_)
        if (name == callName)
            return count;
    return 0;
}

std::vector<std::string> RecordingRunView::StatusLines() const {
    std::lock_guard lock(mutex_);
    return statusLines_;
}

std::vector<std::string> RecordingRunView::ErrorBoxes() const {
    std::lock_guard lock(mutex_);
    return errorBoxes_;
}

std::vector<std::string> RecordingRunView::UncheckedSites() const {
    std::lock_guard lock(mutex_);
    return unchecked_;
}

HeadlessDriver::HeadlessDriver(sitedb::SiteDatabase& sites, sitedb::SiteAccounts& accounts,
                               const platform::IClock& clock)
    : sites_(sites),
      accounts_(accounts),
      clock_(clock),
      view_(&accounts, {}),
      model_(view_, clock) {}

HeadlessDriver::~HeadlessDriver() {
    if (run_)
        run_->Join();
}

void HeadlessDriver::Start(HeadlessRunInputs inputs) {
    if (run_)
        run_->Join();
    run_.reset();
    view_.SetAccountsFile(inputs.ProductFolder.empty() ? std::filesystem::path{}
                                                       : inputs.ProductFolder / "password.dat");

    // What the wizard's Start does before it starts the run (after opening the resume).
    if (inputs.Resume) {
        const ResumeInfo& info = *inputs.Resume;
        RestoreResumeState(info, state_);
        model_.RestorePage(RunPage::Step1, ResumedPage(info, RunPage::Step1));
        model_.RestorePage(RunPage::Step3, ResumedPage(info, RunPage::Step3));
        LoadRunTotals(info.Totals, state_, http_);
        state_.JobKind = info.JobKind == 1 ? 1 : 3;
        model_.BeginRun(state_.JobKind);
        if (info.JobKind == 2) {
            // "Proceed": the pending sites are the final pass's work list.
            state_.WorkSites = state_.PendingSites;
            model_.ShowCounters({static_cast<int>(state_.WorkSites.size()), 0, 0});
        }
    } else {
        state_.JobKind = inputs.JobKind;
        state_.ResumeMode = false;
        state_.WorkSites = std::move(inputs.Sites);
        state_.WorkPosition = 0;
        model_.BeginRun(inputs.JobKind);
        model_.ShowCounters({static_cast<int>(state_.WorkSites.size()), 0, 0});
    }

    mail_.reset();
    if (inputs.Email == nullptr && inputs.Mail) {
        mail_ = std::make_unique<EmailChannel>(std::move(*inputs.Mail), &http_);
        mail_->SetOnProgress([this](int percent) { model_.SetMailProgress(percent); });
        mail_->SetOnNotice([this](const std::string& text) { model_.ShowStatus(text); });
        inputs.Email = mail_.get();
    }

    SubmissionRunContext context{
        .AppFolder = std::move(inputs.AppFolder),
        .ProductFolder = std::move(inputs.ProductFolder),
        .Product = std::move(inputs.Product),
        .Sites = sites_,
        .Accounts = accounts_,
        .State = state_,
        .Model = model_,
        .Control = control_,
        .Clients = clients_,
        .Http = http_,
        .Email = inputs.Email != nullptr ? *inputs.Email : noEmail_,
        .Clock = clock_,
        .Settings = std::move(inputs.Settings),
        .Rules = inputs.Rules,
        .Random = std::move(inputs.Random),
        .RefreshLocalAddresses = std::move(inputs.RefreshLocalAddresses),
        .LoadCurrentSite = {},
        .Writer = &writer_,
    };
    run_ = std::make_unique<SubmissionRun>(std::move(context));
    run_->Start();
}

void HeadlessDriver::Wait() {
    if (run_)
        run_->Join();
}

void HeadlessDriver::Run(HeadlessRunInputs inputs) {
    Start(std::move(inputs));
    Wait();
}

void HeadlessDriver::Skip() {
    if (SkipSite(control_))
        model_.ShowStatus(kWaitingForSiteReply);
}

void HeadlessDriver::Stop() {
    // As the wizard's Stop answered Yes: the run ends at its next check point and the wizard
    // moves on at once.
    const bool letRun = StopRun(control_);
    model_.GoToNextStep();
    if (letRun)
        model_.ShowStatus(kWaitingForSiteReply);
}

}  // namespace engine
