#pragma once

#include <QMessageBox>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_state.h"
#include "app/product_changing.h"
#include "app/ui/main/main_page.h"
#include "app/ui/submit/wizard_run_host.h"
#include "engine/clients/http_clients.h"
#include "engine/resume/run_state.h"
#include "engine/resume/run_state_writer.h"
#include "engine/run/email_channel.h"
#include "engine/run/run_page_model.h"
#include "engine/run/submission_run.h"
#include "engine/wizard/wizard.h"
#include "engine/wizard/wizard_results.h"
#include "platform/run_control.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSoundEffect;
class QTabWidget;
class QTimer;
class QTreeWidget;
class TRunPanel;
class WizardRunView;
namespace sitedb::ui {
class TForm10;
class TForm21;
}  // namespace sitedb::ui

// The "Submit" page: the submission wizard's five steps, the runs of steps 1 and 3 on the
// submission run's worker (the same run the headless driver uses), the result pages and the
// resume of an unfinished submission.
class SubmitPage : public MainPage, private engine::IWizardSteps, private IWizardRunHost {
    Q_OBJECT
  public:
    // What the wizard needs of the main window and its other pages.
    struct Host {
        std::function<void(const QString&)> ShowStatus;
        std::function<void()> LayOut;  // the window's layout for the current key
        // Brings a main page to the front (the program's own change).
        std::function<void(app::MainPageKind)> ShowMainPage;
        // The whole-form field check; true when no field failed.
        std::function<bool()> ExamineErrors;
        // The editor's size fields completed from each other.
        std::function<void()> CorrectSizes;
        // The editor into the product values.
        std::function<void()> GetValues;
        // "Save Changes".
        std::function<void()> SaveChanges;
        // The Sites page shows changed ticks.
        std::function<void()> SitesChanged;
        // The Accounts page shows changed accounts; they are written to "password.dat".
        std::function<void()> AccountsChanged;
        // The Accounts page's three default fields, read and written.
        std::function<std::vector<std::string>()> AccountDefaults;
        std::function<void(const std::vector<std::string>&)> SetAccountDefaults;
    };

    explicit SubmitPage(QWidget* parent = nullptr);
    ~SubmitPage() override;

    QString LayoutKey() const override { return layoutKey_; }
    bool CanLeave() const override;
    void PageShown() override { TabSheet4Show(); }
    void PageHidden() override { TabSheet4Hide(); }

    void Attach(app::MainState& state, Host host);
    // The product's links checked in "Validating links" with the run's own HTTP clients;
    // true when every link passed.
    bool CheckProductLinks();
    // The window closes: a run still going is stopped and waited for.
    void Shutdown();

    // Seams for the other windows; each defaults to doing nothing (the link check passes).
    std::function<void(const std::string& text)> PadPrompt;  // "PAD File Generation"
    std::function<bool()> ValidateLinks;                     // the link check window
    std::function<void(const std::vector<engine::ErrorListRow>&)> SendErrorReport;
    std::function<void(const std::vector<engine::ErrorListRow>&)> ExportErrorReport;
    std::function<void(const engine::SubmissionHistory&)> ExportSubmissionReport;
    std::function<void()> ErrorReportInformation;  // the small button beside the report
    // Questions, messages and the sound; tests replace them.
    std::function<bool(const QString& text)> AskYesNo;
    std::function<void(QMessageBox::Icon icon, const QString& text)> ShowMessage;
    std::function<void()> PlaySound;

    // Handlers.
    void TabSheet4Show();
    void TabSheet4Hide();
    bool PageControl3Changing() const { return flow_.StepChangeAllowed; }
    void TabSheet12Show();
    void SpeedButton8Click();   // step 1 Start / Pause / Resume
    void SpeedButton26Click();  // step 3 Start / Pause / Resume
    void SpeedButton10Click();  // Skip
    void SpeedButton11Click();  // Stop
    void TabSheet13Show();
    void Passwords2Click();
    void Button30Click();  // "&Prev. Site"
    void Button31Click();  // "&Next Site"
    void Button70Click();  // "Edit"
    void Button6Click();   // "OK" beside the login edits
    void Button33Click();  // "Proceed"
    void TabSheet14Show();
    void TabSheet15Show();
    void Button34Click();  // step 4 "P&roceed"
    void TabSheet16Show();
    void Button39Click();  // "&Complete Submission"
    void SubmissionTimerTimer();
    // Moves the wizard after a run; a normal end and Stop lead here once per run.
    void GoToNextStep();

    // The resume of an unfinished submission.
    void OpenResumeInfo(const std::filesystem::path& folder);
    void DeleteResumeInfo(const std::filesystem::path& folder);

    // The step shown (1 to 5) and the run's state.
    int Step() const;
    int JobKind() const { return flow_.JobKind; }
    bool ResumeMode() const;
    bool Running() const { return run_ != nullptr; }
    engine::SubmissionState& RunState() { return runState_; }
    engine::RunPageModel& Model() { return *model_; }
    const std::vector<engine::ErrorListRow>& ErrorRows() const { return errorRows_; }
    const engine::SubmissionHistory& History() const { return history_; }
    const engine::SubmissionTotals& Totals() const { return state_->Totals; }

    QTabWidget* PageControl3;
    TRunPanel* Step1;
    TRunPanel* Step3;
    // Step 2.
    QLineEdit* DefaultLogin2;
    QLineEdit* DefaultEmailLogin2;
    QLineEdit* DefaultPassword2;
    QTreeWidget* Passwords2;
    QLabel* SiteName2;
    QLabel* LoginLabel2;
    QLineEdit* Login2;
    QLineEdit* Password2;
    QPushButton* Button6;
    QPushButton* Button30;
    QPushButton* Button31;
    QPushButton* Button70;
    QPushButton* Button33;
    // Step 4.
    QTreeWidget* ErrorsListV;
    QPushButton* Button34;
    QPushButton* Button36;       // the error report
    QPushButton* SpeedButton12;  // what the error report holds
    QPushButton* BitBtn13;       // "&Export Error Report"
    // Step 5.
    QTabWidget* ResultPages;
    QTreeWidget* SuccessList;
    QTreeWidget* FailedList;
    QTreeWidget* SkippedList;
    QLabel* Res[10];
    QPushButton* Button38;  // "&Export Submission Report"
    QPushButton* Button39;

  private:
    // IWizardSteps
    void ShowStep(int step) override;
    void PlayCompletionSound() override;

    // IWizardRunHost
    TRunPanel* RunPanel(engine::RunPage page) const override;
    engine::RunPageModel& RunModel() override { return *model_; }
    bool ValidateLinksForRun() override;
    void ShowRunStatus(const QString& text) override { Status(text); }
    void ShowRunMessage(QMessageBox::Icon icon, const QString& text) override {
        Message(icon, text);
    }
    void UncheckSite(const std::string& site) override;
    void StoreRunAccount(const std::string& site, const std::string& login,
                         const std::string& password) override;
    // The run's normal end (on the main thread, while the worker waits).
    void RunReachedEnd() override;

    // The step pages.
    QWidget* BuildStep2();
    QHBoxLayout* BuildStep2Defaults(QWidget* page);
    void BuildStep2SiteFields(QWidget* page);
    void ConnectStep2();
    QWidget* BuildStep4();
    QWidget* BuildStep5();
    // The report buttons of steps 4 and 5 handed to the report windows.
    void ConnectReportHooks();

    // The "Submit" tab shown: step 1 made ready in phases.
    void EnterStep1();
    void ResetRunPanels(bool resume, int ticked);
    // False when a gate keeps the submission from starting.
    bool PassEntryGate(const engine::EntryGateResult& gate);
    void AskPadPrompt(bool resume);
    void PrepareStep1Run(bool resume, int ticked, const engine::EntryGateResult& gate);
    void DisableStep1Buttons();

    TRunPanel* Panel(int jobKind) const;
    void Message(QMessageBox::Icon icon, const QString& text);
    void Status(const QString& text);
    void SaveChanges();
    void SaveResume(int jobKind);
    void StartRun(int jobKind);
    void PauseOrResume(TRunPanel* panel);
    // The worker has ended.
    void RunFinished();
    void WaitForWorker();
    // True when no run is on; a run that has reached its end is waited for first.
    bool LastRunOver();
    void TotalsFromRun();
    void ClearRunPages(bool step5Lists);
    void ShowPasswordRow(int row);
    void FillPasswordRow(int row);
    std::vector<engine::StepEntry> StepEntries() const;
    engine::RunSettings MakeRunSettings() const;
    std::filesystem::path ProductFolder() const;

    app::MainState* state_ = nullptr;
    Host host_;
    QString layoutKey_ = "Step1";
    engine::WizardFlow flow_;

    std::unique_ptr<WizardRunView> view_;
    std::unique_ptr<engine::RunPageModel> model_;
    engine::SubmissionState runState_;
    platform::RunControl control_;
    engine::HttpRunState http_;
    std::unique_ptr<engine::IHttpView> httpView_;
    std::unique_ptr<engine::HttpClients> clients_;
    engine::NoEmailStep noEmail_;
    std::unique_ptr<engine::EmailChannel> mail_;
    std::unique_ptr<engine::RunStateWriter> writer_;
    std::unique_ptr<engine::SubmissionRun> run_;
    bool userStopped_ = false;
    bool moved_ = false;
    // The step a resume is putting back while it shows it (0: none): that showing keeps the
    // restored page and saves nothing.
    int restoringStep_ = 0;

    std::vector<engine::PasswordRow> passwordRows_;
    std::vector<engine::ErrorListRow> errorRows_;
    engine::SubmissionHistory history_;

    QTimer* submissionTimer_ = nullptr;
    QSoundEffect* media1_ = nullptr;
    sitedb::ui::TForm21* form21_ = nullptr;
    sitedb::ui::TForm10* form10_ = nullptr;
};

// The resume of an unfinished submission as the main page control's guard asks for it.
class SubmitResumeInfo : public app::IResumeInfo {
  public:
    explicit SubmitResumeInfo(SubmitPage& page) : page_(page) {}
    void OpenResumeInfo(const std::filesystem::path& folder) override {
        page_.OpenResumeInfo(folder);
    }
    void DeleteResumeInfo(const std::filesystem::path& folder) override {
        page_.DeleteResumeInfo(folder);
    }

  private:
    SubmitPage& page_;
};
