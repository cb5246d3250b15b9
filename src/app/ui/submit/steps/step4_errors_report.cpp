// Step 4: the errors the runs met, with their likely reasons and solutions.
#include "app/ui/submit/steps/step4_errors_report.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/submit/steps/step_host.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "engine/resume/resume_reader.h"
#include "engine/wizard/error_analysis.h"
#include "engine/wizard/wizard.h"
#include "sitedb/site_database.h"

using wizard_widgets::Button;
using wizard_widgets::List;
using wizard_widgets::Q;
using wizard_widgets::WidenColumnsToTexts;

namespace {
constexpr int kProblemWidth = 170;
constexpr int kReasonWidth = 200;
}  // namespace

ErrorsReportStep::ErrorsReportStep(IStepWindow& window, ISubmissionData& data, QWidget* parent)
    : QWidget(parent), window_(window), data_(data) {
    QWidget* page = this;
    page->setObjectName("TabSheet15");
    ErrorsListV =
        List("ErrorsListV", {"Site", "Problem", "Possible Reason", "Suggested Solution"}, page);
    ErrorsListV->setColumnWidth(0, 130);
    ErrorsListV->setColumnWidth(1, kProblemWidth);
    ErrorsListV->setColumnWidth(2, kReasonWidth);
    Button36 = Button("&Send Error Report to Tarvolen support team", "Button36", page);
    BitBtn13 = Button("&Export Error Report", "BitBtn13", page);
    Button34 = Button("P&roceed", "Button34", page);
    SpeedButton12 = Button("?", "SpeedButton12", page);
    SpeedButton12->setToolTip("What is sent in the error report");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button36);
    buttons->addWidget(SpeedButton12);
    buttons->addWidget(BitBtn13);
    buttons->addStretch();
    buttons->addWidget(Button34);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ErrorsListV, 1);
    layout->addLayout(buttons);
}

void ErrorsReportStep::Shown(bool userStopped, const std::vector<engine::StepEntry>& entries) {
    window_.SetLayoutKey("Step4");
    data_.Flow().JobKind = 4;
    window_.Status(Q(engine::Step4StatusText(userStopped)));
    app::MainState& state = data_.Main();
    product::ProductSession& session = *state.Product;
    const engine::SubmissionEndActions end =
        engine::EndOfSubmission(engine::SubmissionEnd::ErrorsReportShown, userStopped);
    if (end.MarkSubmitted)
        session.VersionSubmitted = session.Editor.Program_Version;
    window_.SaveChanges();
    if (end.DropResume)
        engine::DeleteResumeInfo(engine::ResumeFolderOf(session.ProductFolder()));
    data_.Flow().StepChangeAllowed = false;

    sitedb::SiteDatabase& db = *state.Sites;
    const engine::SubmissionState& run = data_.RunState();
    engine::ErrorFileInputs files;
    files.AppFolder = state.AppFolder;
    files.ProgramName = session.Values.Program_Name;
    files.Clock = state.Clock;
    for (const engine::SiteLastPage& page : run.LastPages)
        files.LastPages[page.Site] = page.PageName;
    platform::DateTime sessionDate = run.SessionDate;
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
    errorRows_ = engine::BuildErrorList(entries, run.HttpErrors, sources);
    ErrorsListV->clear();
    for (const engine::ErrorListRow& row : errorRows_)
        ErrorsListV->addTopLevelItem(new QTreeWidgetItem(
            QStringList{Q(row.Site), Q(row.Problem), Q(row.Reason), Q(row.Solution)}));
    // Problems, reasons and solutions read whole.
    WidenColumnsToTexts(ErrorsListV, 1, {kProblemWidth, kReasonWidth, 0});
}

engine::WizardMove ErrorsReportStep::Button34Click() {
    data_.Flow().JobKind = 5;
    data_.Main().SubmissionRunning = false;
    return {.Step = 5};
}
