#include "app/ui/submit/submit_page.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSoundEffect>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdlib>
#include <optional>

#include "app/ui/submit/run_panel.h"
#include "app/ui/submit/wizard_run_view.h"
#include "engine/clients/links_checker.h"
#include "engine/resume/resume_reader.h"
#include "engine/run/site_account.h"
#include "engine/wizard/error_analysis.h"
#include "platform/files/app_folder.h"
#include "platform/files/io_error.h"
#include "platform/text/ascii_case.h"
#include "product/ui/dialogs/link_check_dialog.h"
#include "sitedb/site_accounts.h"
#include "sitedb/site_database.h"
#include "sitedb/sitelist/site_list_controller.h"
#include "sitedb/ui/login_dialog.h"
#include "sitedb/ui/site_dialogs.h"

namespace {

constexpr char kStopQuestion[] = "Are you sure you want to stop current submission?";
constexpr char kSoundFile[] = "complete.wav";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

QTreeWidget* List(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 150);
    return list;
}

QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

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
    view_ = std::make_unique<WizardRunView>(*this);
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

QWidget* SubmitPage::BuildStep2() {
    auto* page = new QWidget(PageControl3);
    page->setObjectName("TabSheet13");
    auto edit = [page](const char* name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(name);
        return e;
    };
    DefaultLogin2 = edit("DefaultLogin2");
    DefaultEmailLogin2 = edit("DefaultEmailLogin2");
    DefaultPassword2 = edit("DefaultPassword2");
    auto* defaults = new QHBoxLayout;
    for (auto [caption, field] : {std::pair{"Default login:", DefaultLogin2},
                                  std::pair{"Default E-mail login:", DefaultEmailLogin2},
                                  std::pair{"Default password:", DefaultPassword2}}) {
        defaults->addWidget(new QLabel(caption, page));
        defaults->addWidget(field, 1);
    }

    Passwords2 =
        List("Passwords2", {"Site Name", "Login", "Password", "Login is", "Validation"}, page);
    Passwords2->setColumnWidth(1, 110);
    Passwords2->setColumnWidth(2, 80);
    Passwords2->setColumnWidth(3, 60);
    connect(Passwords2, &QTreeWidget::itemSelectionChanged, this, [this] { Passwords2Click(); });
    connect(Passwords2, &QTreeWidget::itemDoubleClicked, this, [this] { Button70Click(); });

    SiteName2 = new QLabel(page);
    SiteName2->setObjectName("SiteName2");
    SiteName2->setTextFormat(Qt::PlainText);
    LoginLabel2 = new QLabel("Login:", page);
    LoginLabel2->setObjectName("LoginLabel2");
    Login2 = edit("Login2");
    Password2 = edit("Password2");
    Button6 = Button("OK", "Button6", page);
    Button30 = Button("&Prev. Site", "Button30", page);
    Button31 = Button("&Next Site", "Button31", page);
    Button70 = Button("Edit", "Button70", page);
    Button33 = Button("Proceed", "Button33", page);
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button30, &QPushButton::clicked, this, [this] { Button30Click(); });
    connect(Button31, &QPushButton::clicked, this, [this] { Button31Click(); });
    connect(Button70, &QPushButton::clicked, this, [this] { Button70Click(); });
    connect(Button33, &QPushButton::clicked, this, [this] { Button33Click(); });

    auto* site = new QGroupBox(page);
    auto* siteForm = new QFormLayout(site);
    siteForm->addRow(SiteName2);
    siteForm->addRow(LoginLabel2, Login2);
    siteForm->addRow("Password:", Password2);
    siteForm->addRow(Button6);

    auto* note = new QPlainTextEdit(page);
    note->setObjectName("Memo2");
    note->setReadOnly(true);
    // The lines are pieces of two paragraphs; the memo wraps them at its own width.
    QString text;
    for (const std::string& line : engine::Step2NoteLines())
        text += line.empty() ? QString("\n\n") : Q(line);
    note->setPlainText(text.trimmed());

    auto* side = new QVBoxLayout;
    side->addWidget(site);
    side->addWidget(note, 1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(Passwords2, 3);
    middle->addLayout(side, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button30);
    buttons->addWidget(Button31);
    buttons->addWidget(Button70);
    buttons->addStretch();
    buttons->addWidget(Button33);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(defaults);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* SubmitPage::BuildStep4() {
    auto* page = new QWidget(PageControl3);
    page->setObjectName("TabSheet15");
    ErrorsListV =
        List("ErrorsListV", {"Site", "Problem", "Possible Reason", "Suggested Solution"}, page);
    ErrorsListV->setColumnWidth(0, 130);
    ErrorsListV->setColumnWidth(1, 170);
    ErrorsListV->setColumnWidth(2, 200);
    Button36 = Button("&Send Error Report to Tarvolen support team", "Button36", page);
    BitBtn13 = Button("&Export Error Report", "BitBtn13", page);
    Button34 = Button("P&roceed", "Button34", page);
    connect(Button36, &QPushButton::clicked, this, [this] {
        if (SendErrorReport)
            SendErrorReport(errorRows_);
    });
    connect(BitBtn13, &QPushButton::clicked, this, [this] {
        if (ExportErrorReport)
            ExportErrorReport(errorRows_);
    });
    SpeedButton12 = Button("?", "SpeedButton12", page);
    SpeedButton12->setToolTip("What is sent in the error report");
    connect(SpeedButton12, &QPushButton::clicked, this, [this] {
        if (ErrorReportInformation)
            ErrorReportInformation();
    });
    connect(Button34, &QPushButton::clicked, this, [this] { Button34Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button36);
    buttons->addWidget(SpeedButton12);
    buttons->addWidget(BitBtn13);
    buttons->addStretch();
    buttons->addWidget(Button34);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ErrorsListV, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* SubmitPage::BuildStep5() {
    auto* page = new QWidget(PageControl3);
    page->setObjectName("TabSheet16");
    ResultPages = new QTabWidget(page);
    ResultPages->setObjectName("PageControl4");
    SuccessList = List("SuccessList", {"Site", "History"}, page);
    FailedList = List("FailedList", {"Site", "Error"}, page);
    SkippedList = List("SkippedList", {"Site", "Reason"}, page);
    ResultPages->addTab(SuccessList, "Successful");
    ResultPages->addTab(FailedList, "Failed");
    ResultPages->addTab(SkippedList, "Skipped");

    const char* captions[] = {"Sites Submitted:",
                              "Successful Submissions:",
                              "Failed Submissions:",
                              "Submission Time:",
                              "Percentage:",
                              "Total E-Mails Sent:",
                              "Total HTTP Requests:",
                              "Total HTTP Bytes Received/Sent:",
                              "Total FTP Bytes Received/Sent:",
                              "Total FTP Requests:"};
    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(8);
    totals->setVerticalSpacing(2);
    for (int i = 0; i < 10; ++i) {
        Res[i] = new QLabel("0", page);
        Res[i]->setObjectName(QString("Res%1").arg(i + 1));
        const int row = i % 5;
        const int col = (i / 5) * 2;
        totals->addWidget(new QLabel(captions[i], page), row, col);
        totals->addWidget(Res[i], row, col + 1);
    }
    totals->setColumnStretch(1, 1);
    totals->setColumnStretch(3, 1);

    Button38 = Button("&Export Submission Report", "Button38", page);
    Button39 = Button("&Complete Submission", "Button39", page);
    connect(Button38, &QPushButton::clicked, this, [this] {
        if (ExportSubmissionReport)
            ExportSubmissionReport(history_);
    });
    connect(Button39, &QPushButton::clicked, this, [this] { Button39Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button38);
    buttons->addStretch();
    buttons->addWidget(Button39);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ResultPages, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    return page;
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

// ---- the "Submit" tab --------------------------------------------------------------------

void SubmitPage::TabSheet4Show() {
    if (!state_ || !state_->SiteList || run_)
        return;
    if (!state_->Product || !state_->Product->HasOpenProduct()) {
        // Nothing opened on the "Product" page: there is nothing to submit or to save.
        for (QPushButton* b : {Step1->Start, Step1->Skip, Step1->Stop})
            b->setEnabled(false);
        return;
    }
    sitedb::SiteListController& sites = *state_->SiteList;
    const bool resume = ResumeMode();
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

    const int ticked = static_cast<int>(sites.TickedSiteNames().size());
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

    const bool fieldsPass = !host_.ExamineErrors || host_.ExamineErrors();
    const engine::EntryGateResult gate = engine::CheckEntryGates(
        {resume, fieldsPass, ticked,
         resume ? std::vector<std::string>{} : sites.SitesWithoutCategory()});
    auto disable = [this] {
        for (QPushButton* b : {Step1->Start, Step1->Skip, Step1->Stop})
            b->setEnabled(false);
    };
    if (gate.Gate == engine::EntryGate::Fields || gate.Gate == engine::EntryGate::Sites) {
        disable();
        Status("");
        Message(QMessageBox::Information, Q(gate.Message));
        return;
    }
    if (gate.Gate == engine::EntryGate::Categories) {
        disable();
        Status("");
        if (!form21_) {
            form21_ = new sitedb::ui::TForm21(this);
            form21_->OnOk = [disable] { disable(); };
        }
        form21_->SetSites(sites.SitesWithoutCategory());
        form21_->exec();
        return;
    }
    Step1->ShowPercent(0, "0% Complete");
    sites.ProcessIcons();
    if (host_.SitesChanged)
        host_.SitesChanged();

    product::ProductSession& session = *state_->Product;
    const std::string prompt = engine::PadPromptText(session.VersionChanged, session.PadImported);
    if (!prompt.empty() && PadPrompt) {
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

// ---- the runs ----------------------------------------------------------------------------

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
        for (QPushButton* b : {Step1->Start, Step1->Skip, Step1->Stop})
            b->setEnabled(false);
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

void SubmitPage::SpeedButton26Click() {
    if (!state_)
        return;
    if (Step3->Caption() != TRunPanel::StartCaption::Start) {
        PauseOrResume(Step3);
        return;
    }
    if (!LastRunOver())
        return;
    if (runState_.WorkSites.empty()) {
        Message(QMessageBox::Information, engine::kSitesGateMessage);
        return;
    }
    Step3->SetStartCaption(TRunPanel::StartCaption::Pause);
    flow_.JobKind = 3;
    Step3->Skip->setEnabled(true);
    Step3->Stop->setEnabled(true);
    StartRun(3);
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

// ---- step 2 ------------------------------------------------------------------------------

void SubmitPage::TabSheet13Show() {
    layoutKey_ = "Step2";
    if (host_.LayOut)
        host_.LayOut();
    Status(engine::kStep2Status);
    flow_.JobKind = 2;
    // No run is on here, also when a stopped run passed the step 5 page on its way.
    state_->SubmissionRunning = false;
    if (host_.AccountDefaults) {
        const std::vector<std::string> d = host_.AccountDefaults();
        if (d.size() == 3) {
            DefaultLogin2->setText(Q(d[0]));
            DefaultEmailLogin2->setText(Q(d[1]));
            DefaultPassword2->setText(Q(d[2]));
        }
    }
    sitedb::SiteListController& sites = *state_->SiteList;
    for (int r = 0; r < static_cast<int>(sites.List.Rows.size()); ++r)
        sites.SetChecked(r, false);
    const sitedb::SiteDatabase& db = *state_->Sites;
    passwordRows_ = engine::BuildPasswordRows(
        runState_.PendingSites, state_->Accounts.Rows, [&db](const std::string& site) {
            const int index = db.FindDBIndexIgnoringCase(site);
            return index >= 0 && db.Site(index).Validate == engine::kValidateWord;
        });
    for (const std::string& name : runState_.PendingSites)
        sites.SetChecked(sites.List.RowOfNoCase(name), true);
    if (host_.SitesChanged)
        host_.SitesChanged();

    Passwords2->clear();
    for (std::size_t i = 0; i < passwordRows_.size(); ++i)
        Passwords2->addTopLevelItem(new QTreeWidgetItem);
    for (std::size_t i = 0; i < passwordRows_.size(); ++i)
        FillPasswordRow(static_cast<int>(i));
    if (Passwords2->topLevelItemCount() > 0) {
        Passwords2->setCurrentItem(Passwords2->topLevelItem(0));
        ShowPasswordRow(0);
    }
    flow_.StepChangeAllowed = false;
    // After a Stop the run's own last save stands: it still holds the sites not yet run.
    if (restoringStep_ != 2 && !control_.StopRequested())
        SaveResume(2);
    if (state_->Settings.Values.PlaySound)
        PlayCompletionSound();
}

void SubmitPage::FillPasswordRow(int row) {
    QTreeWidgetItem* item = Passwords2->topLevelItem(row);
    const engine::PasswordRow& r = passwordRows_[static_cast<std::size_t>(row)];
    item->setText(0, Q(r.Site));
    item->setText(1, Q(r.Login));
    item->setText(2, Q(sitedb::MaskPassword(r.Password)));
    item->setText(3, Q(r.LoginIs));
    item->setText(4, Q(r.Validation));
}

void SubmitPage::ShowPasswordRow(int row) {
    if (row < 0 || row >= static_cast<int>(passwordRows_.size()))
        return;
    const engine::PasswordRow& r = passwordRows_[static_cast<std::size_t>(row)];
    SiteName2->setText(Q(r.Site));
    Login2->setText(Q(r.Login));
    Password2->setText(Q(r.Password));
    LoginLabel2->setText(Q(engine::LoginCaption(r.LoginIs)));
}

void SubmitPage::Passwords2Click() {
    const QList<QTreeWidgetItem*> selected = Passwords2->selectedItems();
    if (selected.isEmpty())
        return;
    ShowPasswordRow(Passwords2->indexOfTopLevelItem(selected.front()));
}

void SubmitPage::Button30Click() {
    const QList<QTreeWidgetItem*> selected = Passwords2->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = Passwords2->indexOfTopLevelItem(selected.front());
    if (row > 0)
        Passwords2->setCurrentItem(Passwords2->topLevelItem(row - 1));
}

void SubmitPage::Button31Click() {
    const QList<QTreeWidgetItem*> selected = Passwords2->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = Passwords2->indexOfTopLevelItem(selected.front());
    if (row + 1 < Passwords2->topLevelItemCount())
        Passwords2->setCurrentItem(Passwords2->topLevelItem(row + 1));
}

void SubmitPage::Button70Click() {
    const QList<QTreeWidgetItem*> selected = Passwords2->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = Passwords2->indexOfTopLevelItem(selected.front());
    engine::PasswordRow& r = passwordRows_[static_cast<std::size_t>(row)];
    if (!form10_)
        form10_ = new sitedb::ui::TForm10(this);
    form10_->Edit(Q(r.Site), Q(r.LoginIs), Q(r.Login), Q(r.Password));
    if (form10_->exec() != QDialog::Accepted)
        return;
    r.Login = S(form10_->Login());
    r.Password = S(form10_->Password());
    FillPasswordRow(row);
    ShowPasswordRow(row);
}

void SubmitPage::Button6Click() {
    const std::string site = S(SiteName2->text());
    for (std::size_t i = 0; i < passwordRows_.size(); ++i) {
        if (passwordRows_[i].Site != site)
            continue;
        passwordRows_[i].Login = S(Login2->text());
        passwordRows_[i].Password = S(Password2->text());
        FillPasswordRow(static_cast<int>(i));
        break;
    }
    state_->PasswordsToPlace = true;
}

void SubmitPage::Button33Click() {
    if (host_.SetAccountDefaults)
        host_.SetAccountDefaults(
            {S(DefaultLogin2->text()), S(DefaultEmailLogin2->text()), S(DefaultPassword2->text())});
    engine::WritePasswordRowsBack(passwordRows_, state_->Accounts.Rows);
    if (host_.AccountsChanged)
        host_.AccountsChanged();
    runState_.WorkSites = state_->SiteList->TickedSiteNames();
    SaveChanges();
    flow_.JobKind = 3;
    flow_.StepChangeAllowed = true;
    ShowStep(3);
}

// ---- step 3 ------------------------------------------------------------------------------

void SubmitPage::TabSheet14Show() {
    layoutKey_ = "Step3";
    if (host_.LayOut)
        host_.LayOut();
    Status("");
    Step3->SetStartCaption(TRunPanel::StartCaption::Start);
    flow_.JobKind = 3;
    Step3->ShowIdle();
    // Only a step 3 that a resume restores shows what it was saved with; any other showing
    // (after step 2, also in a resumed submission) starts over with the ticked sites.
    const bool resume = restoringStep_ == 3;
    const int ticked = static_cast<int>(state_->SiteList->TickedSiteNames().size());
    engine::RunPageState page = model_->Page(engine::RunPage::Step3);
    if (!resume) {
        page = {};
        page.PercentLabel = "0% Complete";
        page.Counters = {ticked, 0, 0};
    }
    model_->RestorePage(engine::RunPage::Step3, page);
    Step3->ShowRows(page);
    Step3->ShowCounters(page.Counters);
    runState_.StepSitesLeft = page.Counters.Left;
    runState_.StepSitesProcessed = page.Counters.Processed;
    runState_.StepSitesSuccessful = page.Counters.Successful;
    Step3->Start->setEnabled(true);
    Step3->Skip->setEnabled(false);
    Step3->Stop->setEnabled(false);
    Step1->MainProgress->setValue(0);
    Step3->ShowPercent(
        resume ? page.Progress : 0,
        Q(page.PercentLabel.empty() ? std::string("0% Complete") : page.PercentLabel));
    if (!resume)
        SaveResume(3);
}

// ---- step 4 ------------------------------------------------------------------------------

void SubmitPage::TabSheet15Show() {
    layoutKey_ = "Step4";
    if (host_.LayOut)
        host_.LayOut();
    flow_.JobKind = 4;
    Status(engine::kStep4Status);
    product::ProductSession& session = *state_->Product;
    session.VersionSubmitted = session.Editor.Program_Version;
    SaveChanges();
    if (!control_.StopRequested())
        DeleteResumeInfo(engine::ResumeFolderOf(ProductFolder()));
    flow_.StepChangeAllowed = false;

    sitedb::SiteDatabase& db = *state_->Sites;
    engine::ErrorFileInputs files;
    files.AppFolder = state_->AppFolder;
    files.ProgramName = session.Values.Program_Name;
    files.Clock = state_->Clock;
    for (const engine::SiteLastPage& page : runState_.LastPages)
        files.LastPages[page.Site] = page.PageName;
    platform::DateTime sessionDate = runState_.SessionDate;
    engine::ErrorListSources sources;
    sources.LoadSite = [&db](const std::string& site) {
        try {
            db.LoadCurrentSite(site);
        } catch (const std::exception&) {
            // A site whose archive cannot be read has no error patterns.
        }
    };
    sources.AccountKind = [&db](const std::string& site) {
        return engine::SiteAccountKind(db, site);
    };
    sources.ErrorFromFile = [&](const std::string& site, std::string& reason,
                                std::string& solution) {
        return engine::GetErrorFromFile(db, files, sessionDate, site, reason, solution);
    };
    errorRows_ = engine::BuildErrorList(StepEntries(), runState_.HttpErrors, sources);
    ErrorsListV->clear();
    for (const engine::ErrorListRow& row : errorRows_)
        ErrorsListV->addTopLevelItem(new QTreeWidgetItem(
            QStringList{Q(row.Site), Q(row.Problem), Q(row.Reason), Q(row.Solution)}));
}

void SubmitPage::Button34Click() {
    flow_.JobKind = 5;
    state_->SubmissionRunning = false;
    flow_.StepChangeAllowed = true;
    ShowStep(5);
}

// ---- step 5 ------------------------------------------------------------------------------

void SubmitPage::TabSheet16Show() {
    layoutKey_ = "Step5";
    if (host_.LayOut)
        host_.LayOut();
    ResultPages->setCurrentIndex(0);
    Status(control_.StopRequested() ? engine::kStep5StoppedStatus : engine::kStep5Status);
    product::ProductSession& session = *state_->Product;
    session.VersionSubmitted = session.Editor.Program_Version;
    SaveChanges();
    if (!control_.StopRequested())
        DeleteResumeInfo(engine::ResumeFolderOf(ProductFolder()));
    state_->SubmissionRunning = true;
    flow_.StepChangeAllowed = false;

    const sitedb::SiteAccounts& accounts = state_->Accounts;
    const engine::DefaultAccount defaults{accounts.CommonLogin, accounts.CommonPassword,
                                          accounts.CommonEMailLogin};
    history_ =
        engine::BuildSubmissionHistory(StepEntries(), state_->Totals, [&](const std::string& site) {
            return engine::FindSiteAccount(accounts.Rows, site, defaults).SiteLogin;
        });
    state_->Totals.SitesProcessed = history_.Totals.SitesProcessed;
    state_->Totals.SuccessfulCount = history_.Totals.SuccessfulCount;
    auto fill = [](QTreeWidget* list, const std::vector<engine::SiteHistory>& rows) {
        list->clear();
        for (const engine::SiteHistory& row : rows)
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(row.Site), Q(row.Text)}));
    };
    fill(SuccessList, history_.Successful);
    fill(FailedList, history_.Failed);
    fill(SkippedList, history_.Skipped);
    for (int i = 0; i < 10; ++i)
        Res[i]->setText(Q(history_.Values[static_cast<std::size_t>(i)]));
}

void SubmitPage::Button39Click() {
    product::ProductSession& session = *state_->Product;
    session.ResumeMode = false;
    state_->SubmissionRunning = false;
    flow_.StepChangeAllowed = false;
    Status("");
    session.VersionSubmitted = session.Editor.Program_Version;
    runState_.WorkSites.clear();
    ClearRunPages(true);
    for (TRunPanel* panel : {Step1, Step3}) {
        panel->HTTPTimeoutLabel->hide();
        panel->CurrentSiteLabel->setText("None");
        panel->ActionLabel->setText("Idle");
        panel->PercentCompletedLabel->setText("0% Completed");
    }
    try {
        state_->SiteStatus->SaveSites(ProductFolder());
    } catch (const platform::IoError& e) {
        Message(QMessageBox::Critical,
                QString("The site status could not be saved: %1").arg(e.what()));
    }
    // The wizard starts over at step 1 the next time the tab is shown.
    PageControl3->setCurrentIndex(0);
    layoutKey_ = "Step1";
    if (host_.ShowMainPage)
        host_.ShowMainPage(app::MainPageKind::Product);
}

// ---- resume ------------------------------------------------------------------------------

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
