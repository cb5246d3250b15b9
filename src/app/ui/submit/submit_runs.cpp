// The runs of steps 1 and 3 on the submission run's worker: start, pause, skip, stop and end.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "app/ui/submit/run_panel.h"
#include "app/ui/submit/submit_page.h"
#include "app/ui/submit/wizard_run_view.h"
#include "engine/resume/resume_reader.h"
#include "sitedb/site_database.h"

namespace {

constexpr char kStopQuestion[] = "Are you sure you want to stop current submission?";

}  // namespace

engine::RunSettings SubmitPage::MakeRunSettings() const {
    const app::Settings& s = state_->Settings.Values;
    engine::RunSettings r;
    r.DoNotUseSMTP = s.DoNotUseSMTP;
    r.SMTPServer = s.SMTPServer;
    r.SMTPPort = s.SMTPPort;
    r.ValidateLinks = s.ValidateLinks;
    r.Request.ProxyServer = s.ProxyServer;
    r.Request.ProxyPort = std::atoi(s.ProxyPort.c_str());
    if (s.ProxyAuth) {
        r.Request.ProxyUser = s.ProxyUser;
        r.Request.ProxyPassword = s.ProxyPassword;
    }
    r.Request.HTTPExpire = s.HTTPExpire;
    r.Request.OperatorMode = state_->OperatorMode;
    r.Ftp.host = state_->Install.UpdateHost;
    r.Ftp.port = state_->Install.UpdatePort;
    if (s.FTPProxyAuth) {
        r.Ftp.proxyHost = s.FTPProxyServer;
        r.Ftp.proxyPort = std::atoi(s.FTPProxyPort.c_str());
    }
    return r;
}

void SubmitPage::TotalsFromRun() {
    engine::SubmissionTotals& t = state_->Totals;
    t.SitesProcessed = runState_.SitesProcessed;
    t.SuccessfulCount = runState_.SuccessfulCount;
    t.ElapsedSeconds = runState_.ElapsedSeconds.load();
    t.EmailsSent = runState_.EmailsSent;
    t.HTTPRequests = http_.HTTPRequests.load();
    t.HTTPBytesSent = http_.HTTPBytesSent.load();
    t.HTTPBytesReceived = http_.HTTPBytesReceived.load();
}

void SubmitPage::StartRun(int jobKind) {
    runState_.JobKind = jobKind;
    runState_.ResumeMode = ResumeMode();
    runState_.WorkPosition = 0;
    if (jobKind == 1 && !runState_.ResumeMode)
        runState_.LastPages.clear();  // a new submission
    engine::LoadRunTotals(state_->Totals, runState_, http_);
    model_->BeginRun(jobKind);
    if (!runState_.ResumeMode) {
        // The run reads "Left to submit:" from its page.
        model_->ShowCounters({static_cast<int>(runState_.WorkSites.size()), 0, 0});
    }
    userStopped_ = false;
    moved_ = false;

    engine::RunSettings settings = MakeRunSettings();
    const product::ProductSession& session = *state_->Product;
    const app::Settings& s = state_->Settings.Values;
    engine::EmailChannelSettings mail;
    mail.SMTPServer = s.SMTPServer;
    mail.SMTPPort = s.SMTPPort;
    mail.SMTPAuth = s.SMTPAuth;
    mail.SMTPLogin = s.SMTPLogin;
    mail.SMTPPassword = s.SMTPPassword;
    mail.MailGatewayHost = state_->Install.MailGatewayHost;
    mail.Request = settings.Request;
    mail.General_Email = session.Values.General_Email;
    mail.Contact_First_Name = session.Values.Contact_First_Name;
    mail.Contact_Last_Name = session.Values.Contact_Last_Name;
    mail_ = std::make_unique<engine::EmailChannel>(std::move(mail), &http_);
    mail_->SetOnProgress([this](int percent) { model_->SetMailProgress(percent); });
    mail_->SetOnNotice([this](const std::string& text) { model_->ShowStatus(text); });

    engine::SubmissionRunContext context{
        .AppFolder = state_->AppFolder,
        .ProductFolder = ProductFolder(),
        .Product = session.Values,
        .Sites = *state_->Sites,
        .Accounts = state_->Accounts,
        .State = runState_,
        .Model = *model_,
        .Control = control_,
        .Clients = *clients_,
        .Http = http_,
        .Email = *mail_,
        .Clock = *state_->Clock,
        .Settings = std::move(settings),
        .Rules = state_->SiteRules ? &*state_->SiteRules : nullptr,
        .Random = {},
        // The list is the main window's; the worker waits while it is made again.
        .RefreshLocalAddresses = [this] { view_->RunOnMain([this] { app::GetLocalIP(*state_); }); },
        // Archives are read on the main thread, which also shows the site list.
        .LoadCurrentSite =
            [this](const std::string& site) {
                view_->RunOnMain([&] { state_->Sites->LoadCurrentSite(site); });
            },
        .Writer = writer_.get(),
    };
    run_ = std::make_unique<engine::SubmissionRun>(std::move(context));
    run_->SetOnFinished([this] {
        QMetaObject::invokeMethod(
            this, [this] { RunFinished(); }, Qt::QueuedConnection);
    });
    state_->SubmissionRunning = true;
    run_->Start();
}

void SubmitPage::PauseOrResume(TRunPanel* panel) {
    if (panel->Caption() == TRunPanel::StartCaption::Pause) {
        // The run halts at its next check point; a request's watchdog does not count meanwhile.
        panel->SetStartCaption(TRunPanel::StartCaption::Resume);
        control_.Pause();
    } else {
        panel->SetStartCaption(TRunPanel::StartCaption::Pause);
        control_.Resume();
    }
}

void SubmitPage::SpeedButton10Click() {
    if (!run_)
        return;
    engine::SkipSite(control_);
    TRunPanel* panel = Panel(flow_.JobKind);
    if ((flow_.JobKind == 1 || flow_.JobKind == 3) &&
        panel->Caption() == TRunPanel::StartCaption::Resume)
        panel->SetStartCaption(TRunPanel::StartCaption::Pause);
}

void SubmitPage::SpeedButton11Click() {
    if (!run_ || moved_)
        return;
    const bool wasPaused = control_.Paused();
    control_.Pause();
    const bool yes = AskYesNo && AskYesNo(kStopQuestion);
    if (!run_ || moved_)
        return;  // the run reached its end while the question was open
    if (!yes) {
        if (!wasPaused)
            control_.Resume();
        return;
    }
    userStopped_ = true;
    moved_ = true;
    engine::StopRun(control_);
    TRunPanel* panel = Panel(flow_.JobKind);
    panel->SetStartCaption(TRunPanel::StartCaption::Start);
    panel->Start->setEnabled(true);
    panel->Skip->setEnabled(false);
    panel->Stop->setEnabled(false);
    // The result pages read what the run counted: it is over before the wizard moves.
    WaitForWorker();
    RunFinished();
    state_->SubmissionRunning = false;
    TotalsFromRun();
    GoToNextStep();
}

void SubmitPage::RunReachedEnd() {
    if (userStopped_ || moved_)
        return;
    moved_ = true;
    state_->SubmissionRunning = false;
    TotalsFromRun();
    TRunPanel* panel = Panel(flow_.JobKind);
    panel->SetStartCaption(TRunPanel::StartCaption::Start);
    GoToNextStep();
}

bool SubmitPage::LastRunOver() {
    if (!run_)
        return true;
    if (!moved_)
        return false;  // a run is on
    // The last run has reached its end and moved the wizard; its worker is finishing.
    WaitForWorker();
    RunFinished();
    return !run_;
}

void SubmitPage::WaitForWorker() {
    while (run_ && !run_->Finished())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void SubmitPage::RunFinished() {
    if (!run_ || !run_->Finished())
        return;
    run_->Join();
    const bool endedByError = !run_->EndError().empty();
    run_.reset();
    mail_.reset();
    if (!moved_) {
        // Ended without reaching the end (the link check failed, nothing to submit, or an
        // error): the wizard stays on the run's step.
        state_->SubmissionRunning = false;
        TotalsFromRun();
        TRunPanel* panel = Panel(flow_.JobKind);
        panel->SetStartCaption(TRunPanel::StartCaption::Start);
        if (endedByError) {
            // The submission can be started again once the cause is mended.
            panel->Start->setEnabled(true);
            panel->Skip->setEnabled(false);
            panel->Stop->setEnabled(false);
        }
    }
}

void SubmitPage::GoToNextStep() {
    engine::NextStepInputs inputs;
    inputs.Aborted = control_.StopRequested();
    inputs.PendingEmpty = runState_.PendingSites.empty();
    inputs.ErrorCount = runState_.ErrorCount;
    inputs.PlaySound = state_->Settings.Values.PlaySound;
    engine::GoToNextStep(flow_, inputs, *this);
}

void SubmitPage::SubmissionTimerTimer() {
    if (state_ && state_->SubmissionRunning && run_)
        runState_.ElapsedSeconds.fetch_add(1);
    else
        submissionTimer_->stop();
}
