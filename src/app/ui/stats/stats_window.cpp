/*
 * Shows the sites that publish product statistics in a table with a tick per row, runs an
 * engine::TStats worker over the ticked sites, and exports the table as HTML or XML. Start builds
 * the run's context from the shared program state and the product held in the editor. The worker
 * then writes progress, row images and cell values back through the IStatsView methods below,
 * reaching this thread through Sync. Stop and the destructor raise the RunControl stop and wait
 * for the worker while still serving events, and the queued RunFinished signal releases a worker
 * that has ended. While a run is on, running_ and state_.SubmissionRunning refuse closing the
 * window and starting another run.
 */
#include "app/ui/stats/stats_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <exception>

#include "app/main_state.h"
#include "app/ui/main/main_thread_call.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "product/get_values.h"
#include "sitedb/ui/site_icons.h"

namespace {

// Starting size of the window; the minimum width is two pixels less than it.
constexpr int kWidth = 708;
constexpr int kMinWidth = 706;
constexpr int kHeight = 586;
// Low enough for the smallest screens the program serves.
constexpr int kMinHeight = 540;
// Each caption item keeps its current image index under this role, so Stop can find the rows still
// marked as working.
constexpr int kImageRole = Qt::UserRole;
// Glyph indexes passed to SiteIcon for Button1's two states.
constexpr int kStopGlyph = 11;
constexpr int kStartGlyph = 12;

constexpr const char* kNote =
    "To request your product's statistics select necessary sites and click the \"Start\" "
    "button.";
constexpr const char* kSelectSite = "At least one site must be selected";

// A heading and its default pixel width; FitColumns only ever widens a column beyond Width.
struct Column {
    const char* Caption;
    int Width;
};
// Column 0 holds the site caption and columns 1 to 7 hold StatsRow::Cells[0] to Cells[6].
// "Submitted Version" (column 2) has no StatsColumn, so the run never writes it.
constexpr Column kColumns[8] = {
    {"Sites", 150},        {"Listed", 70},        {"Submitted Version", 97}, {"Version Listed", 80},
    {"No. Downloads", 85}, {"Site's Rating", 75}, {"User's Rating", 75},     {"Votes", 40}};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Maps a column the run reports to its table column; for example, Downloads goes to 4 and Votes to
// 7. A value outside the switch falls back to 1.
int ColumnOf(engine::StatsColumn column) {
    switch (column) {
        case engine::StatsColumn::Listed:
            return 1;
        case engine::StatsColumn::Version:
            return 3;
        case engine::StatsColumn::Downloads:
            return 4;
        case engine::StatsColumn::SiteRating:
            return 5;
        case engine::StatsColumn::UserRating:
            return 6;
        case engine::StatsColumn::Votes:
            return 7;
    }
    return 1;
}

// Plain text makes site names show exactly as written, with no markup or mnemonic handling. The
// object name is set only when one is given.
QLabel* PlainLabel(const QString& text, const char* name = nullptr, bool bold = false) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (name)
        label->setObjectName(name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

}  // namespace

// The run's transfer and stop state; the window is its only user.
struct TForm12::RunParts {
    platform::RunControl Control;
    engine::HttpRunState Http;
    engine::NoHttpView HttpView;
    engine::HttpClients Clients{Http, Control, HttpView};
};

// The widgets start with no parent and become the dialog's children once LayOutPanels installs the
// layouts that hold them.
TForm12::TForm12(app::MainState& state, Hooks hooks, QWidget* parent)
    : QDialog(parent),
      ListBox1(new QTableWidget(0, 8)),
      Panel2(new QWidget),
      Panel3(new QWidget),
      Panel4(new QWidget),
      CurrentSiteLabel(PlainLabel("None", "CurrentSiteLabel", true)),
      ActionLabel(PlainLabel("Idle", "ActionLabel", true)),
      MainProgress(new QProgressBar),
      PercentCompletedLabel(PlainLabel("0% Complete", "PercentCompletedLabel")),
      Label3(PlainLabel("0", "Label3")),
      Label5(PlainLabel("0", "Label5")),
      Label7(PlainLabel("0", "Label7")),
      Label10(PlainLabel("0", "Label10")),
      Label12(PlainLabel("0", "Label12")),
      Button1(new QPushButton("Start")),
      Button3(new QPushButton("Select All")),
      Button4(new QPushButton("Deselect All")),
      BitBtn13(new QPushButton("&Export Product Stats")),
      CheckBox3(new QCheckBox("Auto-hide all unsuitable sites")),
      state_(state),
      hooks_(std::move(hooks)),
      parts_(std::make_unique<RunParts>()) {
    setObjectName("Form12");
    setWindowTitle("Track Product Stats");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    // Filled first, so every hook is callable before any control can fire.
    SetDefaultHooks();
    QLabel* memo = BuildNote();
    BuildSiteList();
    BuildProgressPanel();
    BuildSummaryPanel();
    BuildButtonPanel();
    LayOutPanels(memo);
    ConnectControls();
    // The minimum is set before resizing, so the initial size is always at or above it.
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
}

// The questions and the export's file choice fall back to the window's own boxes.
void TForm12::SetDefaultHooks() {
    if (!hooks_.Inform) {
        hooks_.Inform = [this](const QString& text) {
            QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        };
    }
    if (!hooks_.Error) {
        hooks_.Error = [this](const QString& text) {
            QMessageBox box(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        };
    }
    if (!hooks_.Ask) {
        hooks_.Ask = [this](const QString& text) {
            QMessageBox box(QMessageBox::Question, windowTitle(), text,
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setTextFormat(Qt::PlainText);
            return box.exec() == QMessageBox::Yes;
        };
    }
    if (!hooks_.ChooseExportFile) {
        // Picking the second filter marks the choice as XML. Cancelling, or accepting with nothing
        // selected, gives no choice, and the export then does nothing.
        hooks_.ChooseExportFile = [this](const QString& suggested) -> std::optional<ExportChoice> {
            const QStringList filters = {"Tarvolen HTML Stats (*.html)",
                                         "Tarvolen XML Stats (*.xml)"};
            QFileDialog dialog(this, "Export Product Stats");
            dialog.setObjectName("SaveDialog2");
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilters(filters);
            // The question is asked for the name the file really gets.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            dialog.selectFile(suggested);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return ExportChoice{dialog.selectedFiles().first(),
                                dialog.selectedNameFilter() == filters[1]};
        };
    }
}

QLabel* TForm12::BuildNote() {
    // A read-only label that can still be selected with the mouse, so its text can be copied.
    auto* memo = PlainLabel(kNote, "Memo1");
    memo->setWordWrap(true);
    memo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    memo->setMargin(3);
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return memo;
}

void TForm12::BuildSiteList() {
    ListBox1->setObjectName("ListBox1");
    QStringList headers;
    for (const Column& c : kColumns)
        headers << c.Caption;
    ListBox1->setHorizontalHeaderLabels(headers);
    // On the empty table this sizes the columns from their headings alone.
    FitColumns();
    ListBox1->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    ListBox1->verticalHeader()->hide();
    // Rows are at least 18 px tall; with a font 16 px high, for example, they become 20 px.
    ListBox1->verticalHeader()->setDefaultSectionSize(
        std::max(18, ListBox1->fontMetrics().height() + 4));
    ListBox1->setShowGrid(true);
    ListBox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited; the only change a user can make is the tick, through the item's
    // checkable flag.
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setWordWrap(false);
    ListBox1->setIconSize(QSize(16, 16));
}

// The bar's 0 to 100 range matches the percent ShowProgress gives. The panel stays hidden until
// Start shows it.
void TForm12::BuildProgressPanel() {
    Panel2->setObjectName("Panel2");
    auto* progress = new QGridLayout(Panel2);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(PlainLabel("Current Site:"), 0, 0);
    progress->addWidget(CurrentSiteLabel, 0, 1);
    progress->addWidget(PlainLabel("Action:"), 1, 0);
    progress->addWidget(ActionLabel, 1, 1);
    MainProgress->setObjectName("MainProgress");
    MainProgress->setRange(0, 100);
    MainProgress->setValue(0);
    MainProgress->setTextVisible(false);
    progress->addWidget(MainProgress, 2, 0, 1, 2);
    progress->addWidget(PercentCompletedLabel, 3, 0, 1, 2);
    progress->setColumnStretch(1, 1);
    progress->setRowStretch(4, 1);
    // A long site name does not push the summaries aside.
    CurrentSiteLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    CurrentSiteLabel->setMinimumWidth(120);
    Panel2->setMinimumWidth(220);
    Panel2->hide();
}

// The two "of" rows both divide by the number of shown sites, held in Label7 and Label12.
void TForm12::BuildSummaryPanel() {
    Panel3->setObjectName("Panel3");
    auto* summary = new QGridLayout(Panel3);
    summary->setContentsMargins(6, 0, 6, 0);
    summary->setHorizontalSpacing(4);
    summary->addWidget(PlainLabel("Stats Summary:", nullptr, true), 0, 0, 1, 5);
    summary->addWidget(PlainLabel("Total Downloads: "), 1, 0);
    summary->addWidget(Label3, 1, 1, 1, 4);
    summary->addWidget(PlainLabel("Listed on:"), 2, 0);
    summary->addWidget(Label5, 2, 1);
    summary->addWidget(PlainLabel("of"), 2, 2);
    summary->addWidget(Label7, 2, 3);
    summary->addWidget(PlainLabel("sites"), 2, 4);
    summary->addWidget(PlainLabel("Latest version listed on:"), 3, 0);
    summary->addWidget(Label10, 3, 1);
    summary->addWidget(PlainLabel("of"), 3, 2);
    summary->addWidget(Label12, 3, 3);
    summary->addWidget(PlainLabel("sites"), 3, 4);
    summary->setRowStretch(4, 1);
}

void TForm12::BuildButtonPanel() {
    Panel4->setObjectName("Panel4");
    Button1->setObjectName("Button1");
    Button3->setObjectName("Button3");
    Button4->setObjectName("Button4");
    BitBtn13->setObjectName("BitBtn13");
    CheckBox3->setObjectName("CheckBox3");
    Button1->setIcon(sitedb::ui::SiteIcon(kStartGlyph));
    for (QPushButton* button : {Button1, Button3, Button4, BitBtn13})
        button->setAutoDefault(false);
    auto* buttons = new QGridLayout(Panel4);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(Button3, 0, 0);
    buttons->addWidget(Button4, 0, 1);
    buttons->addWidget(Button1, 1, 0, 1, 2);
    buttons->addWidget(CheckBox3, 2, 0, 1, 2);
    buttons->setRowStretch(3, 1);
}

void TForm12::LayOutPanels(QLabel* memo) {
    // The export button stands left of the summaries, which stand left of the buttons.
    auto* bottom = new QHBoxLayout;
    // Only the progress panel stretches; the summaries and buttons keep their size on the right.
    bottom->addWidget(Panel2, 1);
    bottom->addStretch();
    bottom->addWidget(BitBtn13, 0, Qt::AlignTop);
    bottom->addSpacing(6);
    bottom->addWidget(Panel3, 0);
    bottom->addWidget(Panel4, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(bottom);
}

void TForm12::ConnectControls() {
    connect(Button1, &QPushButton::clicked, this, &TForm12::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm12::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm12::Button4Click);
    connect(BitBtn13, &QPushButton::clicked, this, &TForm12::BitBtn13Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TForm12::CheckBox3Click);
    // The worker has returned from its last call: it is released.
    connect(
        this, &TForm12::RunFinished, this,
        [this] {
            // The Finished check stops a notice sent by an earlier run from releasing a worker
            // started since.
            if (stats_ && stats_->Finished())
                stats_.reset();
        },
        Qt::QueuedConnection);
}

// The worker holds references to this window and to parts_, so it must end before they go. stats_
// is declared after parts_, so it is also destroyed first.
TForm12::~TForm12() {
    if (stats_) {
        parts_->Control.Stop();
        WaitForWorker();
    }
}

void TForm12::Prepare(const QString& productName, const QString& productVersion) {
    productName_ = productName;
    productVersion_ = productVersion;
    // Set before FillStatList, which reads the box to build its filter.
    CheckBox3->setChecked(state_.Settings.Values.HideUnsuitable);
    FillStatList();
    Panel2->hide();
    setWindowTitle("Collect Product Stats - " + productName);
}

// The category text is the PAD-specific category when set, or else the selected fast category. The
// product session must exist, since it is dereferenced. With no site database, the static empty
// table yields an empty list.
void TForm12::FillStatList() {
    const product::ProductSession& session = *state_.Product;
    app::StatListProduct product;
    product.ProgramType = session.Values.Program_Type;
    product.OSSupport = session.Values.Program_OS_Support;
    product.CategoryText = session.Editor.PAD_Specific_Category.empty()
                               ? session.SelectedFastCategory
                               : session.Editor.PAD_Specific_Category;
    app::StatListFilter filter;
    filter.HideUnsuitable = CheckBox3->isChecked();
    filter.OperatorMode = state_.OperatorMode;
    filter.BlacklistedSites = state_.Settings.BlacklistedSites;
    static const sitedb::SiteTable kNoSites;
    ShowRows(app::FillStatList(state_.Sites ? state_.Sites->Table() : kNoSites, product, filter));
}

// Painting is paused while refilling. clearContents deletes the old items. Each row starts
// unticked and with no image, and each StatsRow must carry at least seven cells.
void TForm12::ShowRows(const std::vector<engine::StatsRow>& rows) {
    ListBox1->setUpdatesEnabled(false);
    ListBox1->clearContents();
    ListBox1->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const engine::StatsRow& row = rows[static_cast<std::size_t>(r)];
        auto* caption = new QTableWidgetItem(Q(row.Caption));
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        caption->setCheckState(Qt::Unchecked);
        caption->setData(kImageRole, engine::kStatsNoImage);
        ListBox1->setItem(r, 0, caption);
        for (int c = 0; c < 7; ++c) {
            auto* cell = new QTableWidgetItem(Q(row.Cells[static_cast<std::size_t>(c)]));
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            ListBox1->setItem(r, c + 1, cell);
        }
    }
    FitColumns();
    ListBox1->setUpdatesEnabled(true);
}

// For example, if PM_HeaderMargin is 4, padding is 12, so "Votes" drawn 35 px wide gives 47, which
// replaces the default 40.
void TForm12::FitColumns() {
    // The usual widths, wider where a heading or a value needs more.
    const QFontMetrics header = ListBox1->horizontalHeader()->fontMetrics();
    const int padding = 2 * ListBox1->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
    const QFontMetrics cells = ListBox1->fontMetrics();
    const int margin = 2 * ListBox1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 4;
    for (int i = 0; i < 8; ++i) {
        int width =
            std::max(kColumns[i].Width, header.horizontalAdvance(kColumns[i].Caption) + padding);
        // The caption shares its cell with the tick and the row image.
        const int extra = i == 0 ? 2 * 16 + 12 : 0;
        for (int r = 0; r < ListBox1->rowCount(); ++r) {
            if (const QTableWidgetItem* item = ListBox1->item(r, i))
                width = std::max(width, cells.horizontalAdvance(item->text()) + margin + extra);
        }
        ListBox1->setColumnWidth(i, width);
    }
}

// Reads back the text the table shows now, including values the run wrote. Every cell is expected
// to hold an item, as ShowRows creates them all.
std::vector<engine::StatsRow> TForm12::ListedRows() const {
    std::vector<engine::StatsRow> rows;
    for (int r = 0; r < ListBox1->rowCount(); ++r) {
        engine::StatsRow row;
        row.Caption = ListBox1->item(r, 0)->text().toStdString();
        for (int c = 0; c < 7; ++c)
            row.Cells[static_cast<std::size_t>(c)] = ListBox1->item(r, c + 1)->text().toStdString();
        rows.push_back(std::move(row));
    }
    return rows;
}

void TForm12::ShowCounts() {
    // Both "of" counts show the number of shown sites as their denominator.
    Label3->setText(QString::number(summary_.TotalDownloads));
    Label5->setText(QString::number(summary_.ListedOn));
    Label7->setText(QString::number(summary_.ShownSites));
    Label10->setText(QString::number(summary_.LatestVersionListedOn));
    Label12->setText(QString::number(summary_.ShownSites));
}

// Recounts from the site table, the number of listed rows and the product version. It runs on
// show, on activation and when the run asks.
void TForm12::RefreshSummaries() {
    static const sitedb::SiteTable kNoSites;
    summary_ = engine::SummariseStats(state_.Sites ? state_.Sites->Table() : kNoSites,
                                      ListBox1->rowCount(), productVersion_.toStdString());
    ShowCounts();
}

// Refilling drops all ticks and run values. Only the shown count is updated; the other counts stay
// as last summarised until the next RefreshSummaries.
void TForm12::CheckBox3Click() {
    FillStatList();
    summary_.ShownSites = ListBox1->rowCount();
    ShowCounts();
}

void TForm12::Button3Click() {
    for (int r = 0; r < ListBox1->rowCount(); ++r)
        ListBox1->item(r, 0)->setCheckState(Qt::Checked);
}

void TForm12::Button4Click() {
    for (int r = 0; r < ListBox1->rowCount(); ++r)
        ListBox1->item(r, 0)->setCheckState(Qt::Unchecked);
}

void TForm12::Button1Click() {
    // Start, Stop and SetIdle switch the caption, so the caption tells which action the click
    // means.
    if (Button1->text() == "Start")
        Start();
    else if (Button1->text() == "Stop")
        Stop();
}

void TForm12::Start() {
    std::vector<std::string> sites;
    for (int r = 0; r < ListBox1->rowCount(); ++r) {
        if (ListBox1->item(r, 0)->checkState() == Qt::Checked)
            sites.push_back(ListBox1->item(r, 0)->text().toStdString());
    }
    // Sites are taken by caption text, in row order.
    if (sites.empty()) {
        hooks_.Inform(kSelectSite);
        return;
    }
    // One run of any kind at a time.
    if (state_.SubmissionRunning || !state_.Sites)
        return;
    stats_.reset();  // a finished worker asks nothing more of this thread

    Button1->setText("Stop");
    BitBtn13->hide();
    Button1->setIcon(sitedb::ui::SiteIcon(kStopGlyph));
    // Clears the images left by the last run.
    for (int r = 0; r < ListBox1->rowCount(); ++r)
        SetRowImage(r, engine::kStatsNoImage);
    MainProgress->setValue(0);
    PercentCompletedLabel->setText("0% Complete");
    CurrentSiteLabel->setText("None");
    ActionLabel->setText("Idle");
    Panel2->show();
    // The list is disabled so the ticks cannot change under the run.
    ListBox1->setEnabled(false);
    Button3->setEnabled(false);
    Button4->setEnabled(false);
    // Refilling the list would move the rows the run is writing into.
    CheckBox3->setEnabled(false);

    // The run works with the product the editor holds now.
    product::ProductSession& session = *state_.Product;
    if (hooks_.StoreEditor)
        hooks_.StoreEditor();
    try {
        session.GetValues();
    } catch (const std::exception&) {
        // The values gathered last stay; the run goes on with them.
    }
    // The name given to Prepare replaces the gathered one, and the slug is derived from it.
    session.Values.Program_Name = productName_.toStdString();
    session.Values.Program_Name_Slug = product::NameSlug(session.Values.Program_Name);

    const app::Settings& settings = state_.Settings.Values;
    engine::StepRequestSettings request;
    request.ProxyServer = settings.ProxyServer;
    // An empty or non-numeric port becomes 0. Credentials go along only when proxy authentication
    // is on.
    request.ProxyPort = std::atoi(settings.ProxyPort.c_str());
    if (settings.ProxyAuth) {
        request.ProxyUser = settings.ProxyUser;
        request.ProxyPassword = settings.ProxyPassword;
    }
    request.HTTPExpire = settings.HTTPExpire;
    request.OperatorMode = state_.OperatorMode;

    std::filesystem::path productFolder;
    // With no current product, the folder stays empty.
    if (!session.CurrentProduct.empty())
        productFolder = session.ProductFolder();
    // The context refers to this window, parts_ and members of state_, which must outlive the
    // worker; the destructor's wait ensures that for the window.
    engine::StatsRunContext context{.AppFolder = state_.AppFolder,
                                    .ProductFolder = productFolder,
                                    .Product = session.Values,
                                    .Sites = *state_.Sites,
                                    .Accounts = state_.Accounts,
                                    .WorkSites = std::move(sites),
                                    .View = *this,
                                    .Control = parts_->Control,
                                    .Clients = parts_->Clients,
                                    .Http = parts_->Http,
                                    .Clock = *state_.Clock,
                                    .Settings = request,
                                    .SlugSiteName = state_.Install.SlugSiteName,
                                    .PendingSites = &pendingSites_,
                                    .LoadCurrentSite = {}};
    stats_ = std::make_unique<engine::TStats>(std::move(context));
    // The signal is queued, so the release happens later on this window's event loop.
    stats_->SetOnFinished([this] { emit RunFinished(); });
    // The flags are raised before starting, so a close or a second Start is refused from here on.
    running_ = true;
    state_.SubmissionRunning = true;
    stats_->Start();
}

void TForm12::Stop() {
    if (!stats_)
        return;
    // "Abort": the request in flight returns at once and the run ends at its next check.
    parts_->Control.Stop();
    // Disabled so no click re-enters Stop while WaitForWorker serves events.
    Button1->setEnabled(false);
    WaitForWorker();
    Button1->setEnabled(true);
    Button1->setText("Start");
    BitBtn13->show();
    Button1->setIcon(sitedb::ui::SiteIcon(kStartGlyph));
    // Rows the run finished keep their images; only rows still marked as working are cleared.
    for (int r = 0; r < ListBox1->rowCount(); ++r) {
        if (ListBox1->item(r, 0)->data(kImageRole).toInt() == engine::kStatsImageWorking)
            SetRowImage(r, engine::kStatsNoImage);
    }
    running_ = false;
    state_.SubmissionRunning = false;
}

// Loops until the worker reports finished. The queued slot from ConnectControls may release the
// worker inside the nested loop, which is why stats_ is tested each round.
void TForm12::WaitForWorker() {
    if (!stats_)
        return;
    QEventLoop loop;
    // The connection ends with the loop object when this returns.
    connect(this, &TForm12::RunFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Every end is announced after the worker marks itself finished, so a notice left from
    // an earlier run only sends this round again.
    while (stats_ && !stats_->Finished())
        loop.exec();
    stats_.reset();
}

// Undoes what Start changed. Clearing both flags allows closing and a new run again.
void TForm12::SetIdle() {
    Panel2->hide();
    Button3->setEnabled(true);
    Button4->setEnabled(true);
    CheckBox3->setEnabled(true);
    Button1->setText("Start");
    Button1->setIcon(sitedb::ui::SiteIcon(kStartGlyph));
    BitBtn13->show();
    ListBox1->setEnabled(true);
    FitColumns();
    running_ = false;
    state_.SubmissionRunning = false;
}

// Reached from the run, on this thread.
void TForm12::RunEnded() {
    SetIdle();
}

// Returning true lets the main window show the stored site values again through RefreshSites.
bool TForm12::FormClose() {
    if (running_ || state_.SubmissionRunning)
        return false;
    state_.SubmissionRunning = false;
    if (hooks_.RefreshSites)
        hooks_.RefreshSites();
    return true;
}

void TForm12::closeEvent(QCloseEvent* event) {
    // A close while a run is on is ignored, so the window stays open.
    if (running_ || state_.SubmissionRunning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);  // by way of reject()
}

void TForm12::reject() {
    // Escape and the title bar's close both end here.
    if (FormClose())
        QDialog::reject();
}

void TForm12::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Summaries are recomputed each time the window is shown or activated.
    RefreshSummaries();
}

void TForm12::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshSummaries();
}

void TForm12::BitBtn13Click() {
    const platform::DateTime now = state_.Clock->Now();  // once for the name and the file
    const std::string name = productName_.toStdString();
    const std::string version = productVersion_.toStdString();
    const std::optional<ExportChoice> choice =
        hooks_.ChooseExportFile(Q(engine::StatsExportDefaultName(name, version, now)));
    // A cancelled dialog, or an empty name, ends the export with nothing written.
    if (!choice || choice->Name.isEmpty())
        return;
    // The file name is built from the chosen name and the chosen format.
    const std::filesystem::path file =
        engine::StatsExportFileName(choice->Name.toStdString(), choice->Xml);
    std::error_code ec;
    // The lookup ignores case, so a file whose name differs only in case counts as existing, and
    // the question names it as found. An error from exists counts as "not there".
    const std::filesystem::path existing = platform::FindPathIgnoringCase(file);
    if (std::filesystem::exists(existing, ec) &&
        !hooks_.Ask(
            QString("%1 already exists.\nDo you want to replace it?").arg(Q(existing.string())))) {
        return;
    }
    // The export uses the last stored summary together with the table as shown.
    const std::vector<engine::StatsRow> rows = ListedRows();
    const std::string text = choice->Xml ? engine::StatsXml(name, version, summary_, rows, now)
                                         : engine::StatsHtml(name, version, summary_, rows, now);
    try {
        platform::SaveStringToFile(file, text);
    } catch (const platform::IoError& e) {
        hooks_.Error(QString("The stats could not be exported: %1").arg(e.what()));
    }
}

// Row numbers from the worker may be -1 from RowOfSite, or past the end after a refill; such rows
// are ignored.
bool TForm12::ValidRow(int row) const {
    return row >= 0 && row < ListBox1->rowCount() && ListBox1->item(row, 0) != nullptr;
}

void TForm12::Sync(const std::function<void()>& work) {
    // This thread never waits on the worker without serving these calls, so this returns.
    CallOnThreadOf(*this, work);
}

// Returns the first row whose caption equals the name exactly, or -1 when there is none.
int TForm12::RowOfSite(const std::string& name) {
    const QString caption = Q(name);
    for (int r = 0; r < ListBox1->rowCount(); ++r) {
        if (ListBox1->item(r, 0)->text() == caption)
            return r;
    }
    return -1;
}

void TForm12::ScrollToRow(int row) {
    if (ValidRow(row))
        ListBox1->scrollToItem(ListBox1->item(row, 0));
}

void TForm12::SetRowImage(int row, int image) {
    if (!ValidRow(row))
        return;
    QTableWidgetItem* item = ListBox1->item(row, 0);
    item->setData(kImageRole, image);
    // A negative image clears the icon but is still stored under kImageRole.
    item->setIcon(image < 0 ? QIcon() : sitedb::ui::SiteIcon(image));
}

void TForm12::SetRowCell(int row, engine::StatsColumn column, const std::string& text) {
    // For example, Votes writes column 7 of that row.
    if (ValidRow(row))
        ListBox1->item(row, ColumnOf(column))->setText(Q(text));
}

void TForm12::UncheckRow(int row) {
    if (ValidRow(row))
        ListBox1->item(row, 0)->setCheckState(Qt::Unchecked);
}

void TForm12::ShowStatsSite(const std::string& site, const std::string& action) {
    // A plain-text label shows "&" as it is.
    CurrentSiteLabel->setText(Q(site));
    // The label ignores its text width, so the tooltip shows the full name.
    CurrentSiteLabel->setToolTip(Q(site));
    ActionLabel->setText(Q(action));
}

void TForm12::ShowProgress(int percent) {
    // The percent is expected to be 0 to 100, matching the bar's range.
    MainProgress->setValue(percent);
    PercentCompletedLabel->setText(QString("%1% Complete").arg(percent));
}
