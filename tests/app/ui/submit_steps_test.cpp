// The wizard's step pages on their own: each moves the wizard and starts its run only through
// its host, and no step unit reaches the wizard's page or another step.
#include <QPushButton>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/submit/steps/step3_final_submit.h"
#include "app/ui/submit/steps/step4_errors_report.h"
#include "app/ui/submit/steps/step_host.h"
#include "engine/run/run_page_model.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// The wizard as a step sees it, recording what the step asks of it.
class FakeWizard : public IStepHost {
  public:
    explicit FakeWizard(const fs::path& app) : state_(app) {}

    struct Shown {
        int Step;
        bool Allowed;
        int JobKind;
    };
    std::vector<Shown> shown;
    std::vector<int> started;
    std::vector<QString> messages;

    app::MainState& State() override { return state_; }
    const WizardWindow& Window() const override { return window_; }
    bool ResumeMode() const override { return false; }
    engine::WizardFlow& Flow() override { return flow_; }
    engine::SubmissionState& RunState() override { return run_; }
    engine::RunPageModel& Model() override { throw std::logic_error("no model"); }
    std::vector<engine::StepEntry> StepEntries() const override { return {}; }
    TRunPanel* RunPanel(engine::RunPage) const override { return nullptr; }
    bool UserStopped() const override { return false; }
    int RestoringStep() const override { return 0; }
    bool StopRequested() const override { return false; }
    void SetLayoutKey(const QString&) override {}
    void Status(const QString&) override {}
    void Message(QMessageBox::Icon, const QString& text) override { messages.push_back(text); }
    void SaveChanges() override {}
    bool AskPadPrompt(const std::string&) override { return false; }
    void ShowStep(int step) override {
        shown.push_back({step, flow_.StepChangeAllowed, flow_.JobKind});
    }
    void StartOver() override {}
    void PlayCompletionSound() override {}
    void ClearRunPages(bool) override {}
    void SaveResume(int) override {}
    fs::path ProductFolder() const override { return state_.AppFolder; }
    bool LastRunOver() override { return true; }
    void StartRun(int jobKind) override { started.push_back(jobKind); }
    void StartRunClock() override {}
    void PauseOrResume(TRunPanel*) override {}

  private:
    app::MainState state_;
    WizardWindow window_;
    engine::WizardFlow flow_;
    engine::SubmissionState run_;
};

}  // namespace

// Step 4's "P&roceed" asks the wizard for step 5 with the change allowed and the job kind
// the step 5 page expects.
TEST(SubmitSteps, ErrorsReportProceedMovesTheWizardThroughItsHost) {
    App();
    TempFolder folder;
    FakeWizard wizard(folder.path());
    wizard.State().SubmissionRunning = true;
    QWidget parent;
    ErrorsReportStep step(wizard, &parent);
    step.Button34->click();
    ASSERT_EQ(wizard.shown.size(), 1u);
    EXPECT_EQ(wizard.shown[0].Step, 5);
    EXPECT_TRUE(wizard.shown[0].Allowed);
    EXPECT_EQ(wizard.shown[0].JobKind, 5);
    EXPECT_FALSE(wizard.State().SubmissionRunning);
}

// Step 3's "Start" starts the final submit through the wizard, and only with sites to run.
TEST(SubmitSteps, FinalSubmitStartsItsRunThroughItsHost) {
    App();
    TempFolder folder;
    struct Case {
        std::vector<std::string> WorkSites;
        std::vector<int> Started;
        std::size_t Messages;
    };
    for (const Case& c : {Case{{}, {}, 1}, Case{{"Site A", "Site B"}, {3}, 0}}) {
        FakeWizard wizard(folder.path());
        wizard.RunState().WorkSites = c.WorkSites;
        QWidget parent;
        FinalSubmitStep step(wizard, &parent);
        // As the wizard leaves them before a run.
        step.Skip->setEnabled(false);
        step.Stop->setEnabled(false);
        step.StartClick();
        EXPECT_EQ(wizard.started, c.Started);
        EXPECT_EQ(wizard.messages.size(), c.Messages);
        const bool ran = !c.Started.empty();
        EXPECT_EQ(step.Caption(),
                  ran ? TRunPanel::StartCaption::Pause : TRunPanel::StartCaption::Start);
        EXPECT_EQ(step.Skip->isEnabled(), ran);
        EXPECT_EQ(step.Stop->isEnabled(), ran);
        EXPECT_EQ(wizard.Flow().JobKind, ran ? 3 : 1);
    }
}

// No step unit includes the wizard's page or another step: a step reaches the wizard only
// through the host its folder declares.
TEST(SubmitSteps, NoStepUnitIncludesThePageOrAnotherStep) {
    const fs::path steps =
        fs::path(TARVOLEN_TEST_DATA) / ".." / ".." / "src" / "app" / "ui" / "submit" / "steps";
    ASSERT_TRUE(fs::is_directory(steps)) << steps;
    const std::regex include(R"re(#include\s+"([^"]+)")re");
    int units = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(steps)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("step", 0) != 0 || name == "step_host.h")
            continue;
        ++units;
        const std::string own = entry.path().stem().string() + ".h";
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), include);
             it != std::sregex_iterator(); ++it) {
            const std::string header = fs::path((*it)[1].str()).filename().string();
            EXPECT_NE(header, "submit_page.h") << name;
            if (header.rfind("step", 0) == 0 && header != "step_host.h") {
                EXPECT_EQ(header, own) << name << " includes " << header;
            }
        }
    }
    EXPECT_GT(units, 0);
}
