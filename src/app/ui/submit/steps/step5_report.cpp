// Step 5: the submission's results and totals, and its completion.
#include "app/ui/submit/steps/step5_report.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/submit/steps/step_host.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "engine/resume/resume_reader.h"
#include "engine/run/site_account.h"
#include "engine/wizard/wizard.h"
#include "platform/files/io_error.h"
#include "sitedb/site_accounts.h"

using wizard_widgets::Button;
using wizard_widgets::List;
using wizard_widgets::Q;
using wizard_widgets::WidenColumnsToTexts;

ReportStep::ReportStep(IStepWindow& window, ISubmissionData& data, IStepRuns& runs, QWidget* parent)
    : QWidget(parent), window_(window), data_(data), runs_(runs) {
    QWidget* page = this;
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
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button38);
    buttons->addStretch();
    buttons->addWidget(Button39);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ResultPages, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);
}

void ReportStep::ClearLists() {
    SuccessList->clear();
    FailedList->clear();
    SkippedList->clear();
}

void ReportStep::Shown(bool userStopped, const std::vector<engine::StepEntry>& entries) {
    window_.SetLayoutKey("Step5");
    ResultPages->setCurrentIndex(0);
    app::MainState& state = data_.Main();
    product::ProductSession& session = *state.Product;
    const engine::SubmissionEndActions end =
        engine::EndOfSubmission(engine::SubmissionEnd::ReportShown, userStopped);
    if (end.MarkSubmitted)
        session.VersionSubmitted = session.Editor.Program_Version;
    window_.SaveChanges();
    if (end.DropResume)
        engine::DeleteResumeInfo(engine::ResumeFolderOf(session.ProductFolder()));
    state.SubmissionRunning = true;
    data_.Flow().StepChangeAllowed = false;

    const sitedb::SiteAccounts& accounts = state.Accounts;
    const engine::DefaultAccount defaults{accounts.CommonLogin, accounts.CommonPassword,
                                          accounts.CommonEMailLogin};
    const engine::RunPageModel& model = data_.Model();
    history_ = engine::BuildSubmissionHistory(
        entries, state.Totals,
        [&](const std::string& site) {
            return engine::FindSiteAccount(accounts.Rows, site, defaults).SiteLogin;
        },
        engine::SitesLeftPending(model.Page(engine::RunPage::Step1).SiteRows,
                                 model.Page(engine::RunPage::Step3).SiteRows));
    window_.Status(Q(engine::Step5StatusText(userStopped, history_)));
    state.Totals.SitesProcessed = history_.Totals.SitesProcessed;
    state.Totals.SuccessfulCount = history_.Totals.SuccessfulCount;
    auto fill = [](QTreeWidget* list, const std::vector<engine::SiteHistory>& rows) {
        list->clear();
        for (const engine::SiteHistory& row : rows)
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(row.Site), Q(row.Text)}));
        // Long histories read whole.
        WidenColumnsToTexts(list, 1, {0});
    };
    fill(SuccessList, history_.Successful);
    fill(FailedList, history_.Failed);
    fill(SkippedList, history_.Skipped);
    for (int i = 0; i < 10; ++i)
        Res[i]->setText(Q(history_.Values[static_cast<std::size_t>(i)]));
}

engine::WizardMove ReportStep::Button39Click(bool userStopped) {
    app::MainState& state = data_.Main();
    product::ProductSession& session = *state.Product;
    session.ResumeMode = false;
    state.SubmissionRunning = false;
    data_.Flow().StepChangeAllowed = false;
    window_.Status("");
    if (engine::EndOfSubmission(engine::SubmissionEnd::Completed, userStopped).MarkSubmitted)
        session.VersionSubmitted = session.Editor.Program_Version;
    data_.RunState().WorkSites.clear();
    runs_.ClearRunPages(true);
    try {
        state.SiteStatus->SaveSites(session.ProductFolder());
    } catch (const platform::IoError& e) {
        window_.Message(QMessageBox::Critical,
                        QString("The site status could not be saved: %1").arg(e.what()));
    }
    // The wizard starts over at step 1 the next time the tab is shown.
    return {.StartOver = true};
}
