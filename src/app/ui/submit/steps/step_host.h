#pragma once

#include <QMessageBox>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_state.h"
#include "app/product_changing.h"
#include "engine/resume/run_state.h"
#include "engine/run/run_page_model.h"
#include "engine/wizard/wizard.h"
#include "engine/wizard/wizard_results.h"

class TRunPanel;

// What the wizard needs of the main window and its other pages.
struct WizardWindow {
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

// The wizard as each of its step pages reaches it: the submission's shared state, the moves
// between the steps and the run commands. A step knows no other step; what two steps share
// lives behind this.
class IStepHost {
  public:
    virtual ~IStepHost() = default;

    // The main window's state and its hooks; the state exists once the wizard is attached.
    virtual app::MainState& State() = 0;
    virtual const WizardWindow& Window() const = 0;
    virtual bool ResumeMode() const = 0;

    // The submission's shared data.
    virtual engine::WizardFlow& Flow() = 0;
    virtual engine::SubmissionState& RunState() = 0;
    virtual engine::RunPageModel& Model() = 0;
    // The step lines of both run pages in the order they ran.
    virtual std::vector<engine::StepEntry> StepEntries() const = 0;
    // The run page of step 1 or step 3.
    virtual TRunPanel* RunPanel(engine::RunPage page) const = 0;
    // True once the user stopped the last run with "Stop".
    virtual bool UserStopped() const = 0;
    // The step a resume is putting back while it shows it; 0 when none.
    virtual int RestoringStep() const = 0;
    virtual bool StopRequested() const = 0;

    // The window around the step.
    virtual void SetLayoutKey(const QString& key) = 0;
    virtual void Status(const QString& text) = 0;
    virtual void Message(QMessageBox::Icon icon, const QString& text) = 0;
    virtual void SaveChanges() = 0;
    // "PAD File Generation"; false when the window has none.
    virtual bool AskPadPrompt(const std::string& text) = 0;

    // Moving the wizard: a step is shown (its show handler runs at once) while
    // `StepChangeAllowed` is on.
    virtual void ShowStep(int step) = 0;
    // After "&Complete Submission": step 1 is shown the next time the tab is.
    virtual void StartOver() = 0;
    virtual void PlayCompletionSound() = 0;
    // Both run pages emptied; with step5Lists the result lists of step 5 as well.
    virtual void ClearRunPages(bool step5Lists) = 0;
    virtual void SaveResume(int jobKind) = 0;
    virtual std::filesystem::path ProductFolder() const = 0;

    // The run commands of steps 1 and 3.
    // True when no run is on; a run that has reached its end is waited for first.
    virtual bool LastRunOver() = 0;
    virtual void StartRun(int jobKind) = 0;
    virtual void StartRunClock() = 0;
    virtual void PauseOrResume(TRunPanel* panel) = 0;
};
