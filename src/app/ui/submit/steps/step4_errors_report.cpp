// Step 4: the errors the runs met, with their likely reasons and solutions.
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/submit/steps/wizard_widgets.h"
#include "app/ui/submit/submit_page.h"
#include "engine/resume/resume_reader.h"
#include "engine/wizard/error_analysis.h"
#include "sitedb/site_database.h"

using wizard_widgets::Button;
using wizard_widgets::List;
using wizard_widgets::Q;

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
    SpeedButton12 = Button("?", "SpeedButton12", page);
    SpeedButton12->setToolTip("What is sent in the error report");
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

void SubmitPage::TabSheet15Show() {
    layoutKey_ = "Step4";
    if (host_.LayOut)
        host_.LayOut();
    flow_.JobKind = 4;
    Status(engine::kStep4Status);
    product::ProductSession& session = *state_->Product;
    if (!userStopped_)
        session.VersionSubmitted = session.Editor.Program_Version;
    SaveChanges();
    if (!userStopped_)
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
