#include "app/ui/submit/submit_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSoundEffect>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/ui/submit/run_panel.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "app/ui/submit/wizard_run_view.h"
#include "engine/clients/links_checker.h"
#include "engine/run/site_account.h"
#include "platform/files/app_folder.h"
#include "product/ui/dialogs/link_check_dialog.h"
#include "sitedb/site_accounts.h"
#include "sitedb/sitelist/site_list_controller.h"

using wizard_widgets::Q;

namespace {

constexpr char kSoundFile[] = "complete.wav";

// The step pages' tab row: the program moves between the steps, the user never does.
class StepTabBar : public QTabBar {
  public:
    explicit StepTabBar(QWidget* parent) : QTabBar(parent) { setFocusPolicy(Qt::NoFocus); }

  protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
};

class StepPages : public QTabWidget {
  public:
    explicit StepPages(QWidget* parent) : QTabWidget(parent) { setTabBar(new StepTabBar(this)); }

  protected:
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
};

}  // namespace

SubmitPage::SubmitPage(QWidget* parent) : MainPage("Submit", "TabSheet6", parent) {
    view_ = std::make_unique<WizardRunView>(static_cast<IWizardRunHost&>(*this));
    PageControl3 = new StepPages(this);
    PageControl3->setObjectName("PageControl3");
    Step1 = new TRunPanel(false, PageControl3);
    Step1->setObjectName("TabSheet12");
    Step3 = new TRunPanel(true, PageControl3);
    Step3->setObjectName("TabSheet14");
    PageControl3->addTab(Step1, "Step 1 (Main submit)");
    PageControl3->addTab(BuildStep2(), "Step 2 (New passwords)");
    PageControl3->addTab(Step3, "Step 3 (Final submit)");
    PageControl3->addTab(BuildStep4(), "Step 4 (Errors Report)");
    PageControl3->addTab(BuildStep5(), "Step 5 (Report)");
    ConnectReportHooks();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl3);

    connect(Step1->Start, &QPushButton::clicked, this, [this] { SpeedButton8Click(); });
    connect(Step3->Start, &QPushButton::clicked, this, [this] { SpeedButton26Click(); });
    for (TRunPanel* panel : {Step1, Step3}) {
        connect(panel->Skip, &QPushButton::clicked, this, [this] { SpeedButton10Click(); });
        connect(panel->Stop, &QPushButton::clicked, this, [this] { SpeedButton11Click(); });
        panel->Skip->setEnabled(false);
        panel->Stop->setEnabled(false);
    }

    submissionTimer_ = new QTimer(this);
    submissionTimer_->setInterval(1000);
    connect(submissionTimer_, &QTimer::timeout, this, [this] { SubmissionTimerTimer(); });

    AskYesNo = [this](const QString& text) {
        QMessageBox box(QMessageBox::Question, "Tarvolen", text, QMessageBox::Yes | QMessageBox::No,
                        this);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    };
    ShowMessage = [this](QMessageBox::Icon icon, const QString& text) {
        QMessageBox box(icon, "Tarvolen", text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
}

SubmitPage::~SubmitPage() {
    Shutdown();
}

void SubmitPage::Attach(app::MainState& state, Host host) {
    state_ = &state;
    host_ = std::move(host);
    model_ = std::make_unique<engine::RunPageModel>(*view_, *state.Clock);
    clients_ = std::make_unique<engine::HttpClients>(http_, control_, *view_);
    writer_ = std::make_unique<engine::RunStateWriter>();
}

bool SubmitPage::CheckProductLinks() {
    if (!state_ || !state_->Product || !clients_)
        return true;
    engine::HttpLinksChecker checker(*clients_, http_, app::HttpProxyOf(state_->Settings.Values));
    return product::ui::ValidateProductLinks(window(), state_->Product->Values, checker, control_);
}

void SubmitPage::Shutdown() {
    if (run_) {
        // The worker may be waiting for the main thread: keep events going until it has ended.
        engine::StopRun(control_);
        WaitForWorker();
        if (run_)
            run_->Join();
        run_.reset();
    }
    view_->Close();
}

// ---- helpers -----------------------------------------------------------------------------

int SubmitPage::Step() const {
    return PageControl3->currentIndex() + 1;
}

bool SubmitPage::ResumeMode() const {
    return state_ && state_->Product && state_->Product->ResumeMode;
}

bool SubmitPage::CanLeave() const {
    return Step() == 1;
}

TRunPanel* SubmitPage::Panel(int jobKind) const {
    return jobKind == 3 ? Step3 : Step1;
}

void SubmitPage::Message(QMessageBox::Icon icon, const QString& text) {
    if (ShowMessage)
        ShowMessage(icon, text);
}

void SubmitPage::Status(const QString& text) {
    if (host_.ShowStatus)
        host_.ShowStatus(text);
}

void SubmitPage::SaveChanges() {
    if (host_.SaveChanges)
        host_.SaveChanges();
}

std::filesystem::path SubmitPage::ProductFolder() const {
    return state_->Product->ProductFolder();
}

void SubmitPage::ShowStep(int step) {
    if (!flow_.StepChangeAllowed || step < 1 || step > 5 || Step() == step)
        return;
    PageControl3->setCurrentIndex(step - 1);
    switch (step) {
        case 1:
            TabSheet12Show();
            break;
        case 2:
            TabSheet13Show();
            break;
        case 3:
            TabSheet14Show();
            break;
        case 4:
            TabSheet15Show();
            break;
        case 5:
            TabSheet16Show();
            break;
        default:
            break;
    }
}

void SubmitPage::PlayCompletionSound() {
    if (PlaySound) {
        PlaySound();
        return;
    }
    if (!state_)
        return;
    if (!media1_) {
        media1_ = new QSoundEffect(this);
        const std::filesystem::path file = platform::FindShippedFile(state_->AppFolder, kSoundFile);
        media1_->setSource(QUrl::fromLocalFile(Q(file.string())));
    }
    // A machine without a sound device simply stays quiet.
    media1_->play();
}

void SubmitPage::UncheckSite(const std::string& site) {
    sitedb::SiteListController& list = *state_->SiteList;
    list.SetChecked(list.List.RowOf(site), false);
    if (host_.SitesChanged)
        host_.SitesChanged();
}

void SubmitPage::ClearRunPages(bool step5Lists) {
    for (engine::RunPage page : {engine::RunPage::Step1, engine::RunPage::Step3}) {
        engine::RunPageState empty;
        empty.PercentLabel = "0% Complete";
        model_->RestorePage(page, empty);
        TRunPanel* panel = page == engine::RunPage::Step1 ? Step1 : Step3;
        panel->ClearRows();
        panel->ShowCounters({});
        panel->ShowPercent(0, "0% Complete");
    }
    if (step5Lists) {
        SuccessList->clear();
        FailedList->clear();
        SkippedList->clear();
    }
}

std::vector<engine::StepEntry> SubmitPage::StepEntries() const {
    return engine::StepEntriesInRunOrder(model_->Page(engine::RunPage::Step1).StepRows,
                                         model_->Page(engine::RunPage::Step3).StepRows);
}

// ---- the run view's host -----------------------------------------------------------------

TRunPanel* SubmitPage::RunPanel(engine::RunPage page) const {
    return page == engine::RunPage::Step1 ? Step1 : Step3;
}

bool SubmitPage::ValidateLinksForRun() {
    return !ValidateLinks || ValidateLinks();
}

void SubmitPage::StoreRunAccount(const std::string& site, const std::string& login,
                                 const std::string& password) {
    engine::StoreSiteAccount(state_->Accounts, site, login, password);
    if (host_.AccountsChanged)
        host_.AccountsChanged();
}
