/*
 * The Sites page widget: the constructor builds the fast category row, counters, site table,
 * command buttons and popup menu, then wires their signals, and only then registers the panel as
 * the controller's display so the ISiteListDisplay callbacks find every widget in place. Two flags
 * are shared across methods: applyingWidths_ keeps column widths set by code from being stored as
 * user changes, and fillingCombo_ keeps refills of the fast category combo from being applied as a
 * choice. Stored first-column widths exclude the check box and icon room, which ApplyWidths adds
 * and ColumnWidths removes. Dialogs are created on first use and reused.
 */
#include "sitedb/ui/sites_panel.h"

#include <algorithm>

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "sitedb/ui/legend_form.h"
#include "sitedb/ui/site_dialogs.h"
#include "sitedb/ui/site_list_model.h"
#include "sitedb/ui/site_properties_dialog.h"

namespace sitedb::ui {

namespace {

// The long time form without its time-zone letters ("t"), outside quoted text.
QString TimeFormatWithoutZone(const QString& format) {
    QString out;
    bool quoted = false;
    // Each apostrophe flips the quoted state and is itself copied, so a quoted 't' stays; an
    // unquoted 't' is dropped along with the spaces before it, e.g. "h:mm:ss t" becomes "h:mm:ss".
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The label reads "0" until CountersChanged writes the controller's numbers; the object name lets
// it be found by name.
QLabel* Counter(const char* name, QWidget* parent) {
    auto* label = new QLabel("0", parent);
    label->setObjectName(name);
    label->setMinimumWidth(40);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Captions that do not fit their column end in "..." instead of being cut at both sides.
class ElidingHeader : public QHeaderView {
  public:
    explicit ElidingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

  protected:
    // The text gets the section width less a margin on each side, and less the icon and one more
    // margin when there is one, clamped at zero: a 100 px section with a 4 px margin and no icon
    // elides at 92 px. Saving and restoring the painter keeps the style's changes out of the next
    // section.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOptionForIndex(&option, logicalIndex);
        option.rect = rect;
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
        int room = rect.width() - 2 * margin;
        if (!option.icon.isNull())
            room -= style()->pixelMetric(QStyle::PM_SmallIconSize, &option, this) + margin;
        option.text = option.fontMetrics.elidedText(option.text, Qt::ElideRight, std::max(room, 0));
        painter->save();
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }
};

}  // namespace

namespace {

// The commands under the list, in their order.
struct PanelButton {
    const char* caption;
    const char* name;
    void (TSitesPanel::*handler)();
    bool stretchBefore;
};

// WireBehaviour finds each button again by its object name, so names must stay unique among the
// panel's direct children.
const PanelButton kPanelButtons[] = {
    {"&Select All", "Button7", &TSitesPanel::Button7Click, false},
    {"&Deselect All", "Button8", &TSitesPanel::Button8Click, false},
    {"&Filter Sites", "Button44", &TSitesPanel::Button44Click, true},
    {"Show &Legend", "Button40", &TSitesPanel::BitBtn2Click, false},
    {"&Blacklist sites", "BitBtn14", &TSitesPanel::BitBtn14Click, false},
};

}  // namespace

// A value whose time is midnight shows only the short date; any other time appends a space and the
// long time form without its zone letters.
std::string SubmittedDateText(platform::DateTime value) {
    const platform::CivilDateTime moment = platform::DecodeDateTime(value);
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(
        QDate(moment.date.year, moment.date.month, moment.date.day), QLocale::ShortFormat);
    if (moment.IsMidnight())
        return date.toStdString();
    const QTime time(moment.hour, moment.minute, moment.second);
    return (date + u' ' +
            locale.toString(time, TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat))))
        .toStdString();
}

// Sites must exist before it is added to the layout, and WireBehaviour must run after every Build
// step, because it looks buttons and actions up by name and connects to Sites and Cats2.
TSitesPanel::TSitesPanel(SiteListController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName("SitesPanel");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(BuildFastCategoryRow());
    layout->addLayout(BuildCounters());
    BuildSiteTable();
    layout->addWidget(Sites, 1);
    layout->addLayout(BuildButtons());
    BuildPopupMenu();
    WireBehaviour();

    controller_.SetDisplay(this);
}

QHBoxLayout* TSitesPanel::BuildFastCategoryRow() {
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Fast Category:"));
    Cats2 = new QComboBox(this);
    Cats2->setObjectName("Cats2");
    Cats2->setMinimumContentsLength(20);
    Cats2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(Cats2, 1);
    return top;
}

QHBoxLayout* TSitesPanel::BuildCounters() {
    auto* counters = new QHBoxLayout;
    showing_ = Counter("ShowingSites", this);
    total_ = Counter("TotalSites", this);
    submitted_ = Counter("SubmittedTo", this);
    listed_ = Counter("ListedAt", this);
    const std::pair<const char*, QLabel*> counterRows[] = {{"Showing Sites:", showing_},
                                                           {"Total Sites:", total_},
                                                           {"Submitted to:", submitted_},
                                                           {"Listed at:", listed_}};
    for (const auto& [caption, label] : counterRows) {
        counters->addWidget(new QLabel(caption));
        counters->addWidget(label);
        counters->addSpacing(8);
    }
    counters->addStretch();
    return counters;
}

// One whole row is selected at a time and cells are never edited; each row is the font height plus
// 6 px, and the context menu is opened by WireBehaviour's handler.
void TSitesPanel::BuildSiteTable() {
    Sites = new QTableView(this);
    Sites->setObjectName("Sites");
    model_ = new SiteListModel(controller_, this);
    Sites->setModel(model_);
    Sites->setSelectionBehavior(QAbstractItemView::SelectRows);
    Sites->setSelectionMode(QAbstractItemView::SingleSelection);
    Sites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sites->setShowGrid(true);
    Sites->setWordWrap(false);
    Sites->setHorizontalHeader(new ElidingHeader(Sites));
    Sites->verticalHeader()->hide();
    Sites->verticalHeader()->setDefaultSectionSize(Sites->fontMetrics().height() + 6);
    Sites->horizontalHeader()->setSectionsClickable(true);
    Sites->horizontalHeader()->setHighlightSections(false);
    Sites->setContextMenuPolicy(Qt::CustomContextMenu);
}

QHBoxLayout* TSitesPanel::BuildButtons() {
    auto* buttons = new QHBoxLayout;
    for (const PanelButton& spec : kPanelButtons) {
        if (spec.stretchBefore)
            buttons->addStretch();
        auto* b = new QPushButton(spec.caption, this);
        b->setObjectName(spec.name);
        buttons->addWidget(b);
        // Matching on the handler, not on the position, keeps LegendButton right if the table is
        // reordered.
        if (spec.handler == &TSitesPanel::BitBtn2Click)
            LegendButton = b;
    }
    return buttons;
}

void TSitesPanel::BuildPopupMenu() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu1");
    // The object names given here are how WireBehaviour finds the actions.
    auto item = [&](const char* caption, const char* name) {
        QAction* a = PopupMenu->addAction(caption);
        a->setObjectName(name);
    };
    item("Select &Category", "SelectCategory1");
    item("Columns &Editor", "ColumnsEditor1");
    PopupMenu->addSeparator();
    item("&Blacklist selected site", "Blacklistselectedsite1");
    PopupMenu->addSeparator();
    item("&Site Info", "SiteInfo1");
    item("&Open site in web browser", "Opensiteinwebbrowser1");
}

void TSitesPanel::WireBehaviour() {
    for (const PanelButton& spec : kPanelButtons)
        connect(findChild<QPushButton*>(spec.name, Qt::FindDirectChildrenOnly),
                &QPushButton::clicked, this, spec.handler);
    auto item = [&](const char* name, auto handler) {
        connect(PopupMenu->findChild<QAction*>(name, Qt::FindDirectChildrenOnly),
                &QAction::triggered, this, handler);
    };
    // Select Category and Site Info open the same properties dialog and differ only in the
    // siteInfo flag passed to Fill.
    item("SelectCategory1", [this] { SitesDblClick(false); });
    item("ColumnsEditor1", [this] { ColumnsEditor1Click(); });
    item("Blacklistselectedsite1", [this] { Blacklistselectedsite1Click(); });
    item("SiteInfo1", [this] { SitesDblClick(true); });
    item("Opensiteinwebbrowser1", [this] { Opensiteinwebbrowser1Click(); });
    // A right click first makes the clicked row current, so the menu commands, which act on
    // FocusedRow, act on that row; a click on empty space keeps the current row.
    connect(Sites, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = Sites->indexAt(at);
        if (index.isValid())
            Sites->setCurrentIndex(index);
        PopupMenu->popup(Sites->viewport()->mapToGlobal(at));
    });
    connect(Sites, &QTableView::doubleClicked, this, [this] { SitesDblClick(false); });
    connect(Sites->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { controller_.SitesColumnClick(column); });
    // A drag resizes a column many times; the layout is written once it rests.
    auto* widthTimer = new QTimer(this);
    // Each resize restarts the single-shot timer, so StoreWidths runs once, 400 ms after the last
    // one.
    widthTimer->setSingleShot(true);
    widthTimer->setInterval(400);
    connect(widthTimer, &QTimer::timeout, this, [this] { StoreWidths(); });
    connect(Sites->horizontalHeader(), &QHeaderView::sectionResized, this, [this, widthTimer] {
        // Resizes made by ApplyWidths are skipped, so restoring a layout never writes it back.
        if (!applyingWidths_)
            widthTimer->start();
    });
    // activated fires on the user's choice, and Cats2Change also returns while the combo is being
    // filled.
    connect(Cats2, &QComboBox::activated, this, [this] { Cats2Change(); });
}

TSitesPanel::~TSitesPanel() {
    // After this the controller holds no pointer to the destroyed panel.
    controller_.SetDisplay(nullptr);
}

void TSitesPanel::ColumnsChanged() {
    // The reset rebuilds the view's columns, which drops their widths, so they are applied again
    // afterwards.
    model_->Reset();
    ApplyWidths();
}

// Only columns whose Visible is "Y" take a view column: with flags Y, N, Y the first and third
// widths go to view columns 0 and 1. Columns beyond the model's count are skipped, and column 0
// gets FirstColumnExtra added.
void TSitesPanel::ApplyWidths() {
    applyingWidths_ = true;
    int column = 0;
    for (const ColumnsR& c : controller_.Columns) {
        if (c.Visible != "Y")
            continue;
        if (column < model_->columnCount())
            Sites->setColumnWidth(column, ColumnWidth(c) + (column == 0 ? FirstColumnExtra() : 0));
        ++column;
    }
    applyingWidths_ = false;
}

int TSitesPanel::FirstColumnExtra() const {
    // The row's check box and icon stand in the first column beside the name.
    const QStyle* s = Sites->style();
    // The extra is the check box indicator plus a small icon plus four margins, each the focus
    // frame margin plus 1 px.
    const int margin = s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Sites) + 1;
    return s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, Sites) +
           s->pixelMetric(QStyle::PM_SmallIconSize, nullptr, Sites) + 4 * margin;
}

std::vector<int> TSitesPanel::ColumnWidths() const {
    std::vector<int> widths;
    for (int i = 0; i < model_->columnCount(); ++i)
        widths.push_back(i == 0 ? std::max(Sites->columnWidth(i) - FirstColumnExtra(), 0)
                                : Sites->columnWidth(i));
    return widths;
}

void TSitesPanel::StoreWidths() {
    const std::vector<int> widths = ColumnWidths();
    try {
        // A failed write is dropped; the next resize or page hide writes the layout again.
        controller_.StoreColumnWidths(widths);
    } catch (const std::exception&) {
        // A layout that cannot be written now is written at the next chance.
    }
}

void TSitesPanel::RowsChanged() {
    // A rebuild keeps the widths the user gave the columns, saved or not yet.
    if (model_->columnCount() == static_cast<int>(controller_.Captions.size()) &&
        Sites->horizontalHeader()->count() == model_->columnCount()) {
        sitedb::StoreColumnWidths(controller_.Columns, ColumnWidths());
    }
    // The focus is remembered by the site's caption, not by row number, so after the reset it
    // returns to the same site wherever it now stands; a site that is gone leaves no current row.
    const int focused = FocusedRow();
    const std::string name = focused >= 0 ? controller_.List.Rows[focused].Caption : "";
    model_->Reset();
    ApplyWidths();
    if (!name.empty()) {
        const int row = controller_.List.RowOf(name);
        if (row >= 0)
            Sites->setCurrentIndex(model_->index(row, 0));
    }
}

void TSitesPanel::RowsUpdated() {
    model_->Updated();
}

void TSitesPanel::CountersChanged() {
    const SiteCounters& c = controller_.Counters;
    showing_->setText(QString::number(c.Showing));
    total_->setText(QString::number(c.Total));
    submitted_->setText(QString::number(c.SubmittedTo));
    listed_->setText(QString::number(c.ListedAt));
}

void TSitesPanel::SideListsChanged() {
    emit SideListsRebuilt();
}

void TSitesPanel::FastCategoriesChanged() {
    LoadFastCats();
    emit FastCategoriesLoaded();
}

int TSitesPanel::FocusedRow() const {
    const QModelIndex current = Sites->currentIndex();
    // A current index past the controller's rows, as before the view is reset after the list
    // shrinks, also counts as none.
    if (!current.isValid() || current.row() >= static_cast<int>(controller_.List.Rows.size()))
        return -1;
    return current.row();
}

void TSitesPanel::LoadFastCats() {
    // The previous text is kept when it is still an entry, otherwise entry 0; the flag stops the
    // refill from being applied.
    fillingCombo_ = true;
    const QString current = Cats2->currentText();
    Cats2->clear();
    for (const std::string& entry : controller_.FastCategories)
        Cats2->addItem(Q(entry));
    const int at = Cats2->findText(current);
    Cats2->setCurrentIndex(at >= 0 ? at : 0);
    fillingCombo_ = false;
}

void TSitesPanel::Cats2Change() {
    if (fillingCombo_)
        return;
    controller_.Cats2Change(Cats2->currentText().toStdString());
}

void TSitesPanel::ShowFastCategory(const std::string& path, bool apply) {
    if (Cats2->currentText().toStdString() == path)
        return;
    // An empty path or "none" selects entry 0 and is never applied; TabSheet3Hide writes "none"
    // for entry 0, so the two round-trip.
    if (path.empty() || path == "none") {
        fillingCombo_ = true;
        Cats2->setCurrentIndex(0);
        fillingCombo_ = false;
        return;
    }
    const int at = Cats2->findText(Q(path), Qt::MatchExactly);
    // A path not in the combo leaves the current entry unchanged.
    if (at < 0)
        return;
    fillingCombo_ = true;
    Cats2->setCurrentIndex(at);
    fillingCombo_ = false;
    // Applied only after the flag is cleared, since Cats2Change returns while it is set.
    if (apply)
        Cats2Change();
}

void TSitesPanel::TabSheet3Show() {
    // The stored fast category is restored and applied before the passwords and icons are
    // processed, then the list takes the focus.
    ShowFastCategory(controller_.Product().SelectedFastCategory(), true);
    controller_.PlacePasswordstoSites();
    controller_.ProcessIcons();
    Sites->setFocus();
}

void TSitesPanel::TabSheet3Hide() {
    // Entry 0 is stored as "none", and the widths are written at once rather than waiting for the
    // timer.
    controller_.Product().SetSelectedFastCategory(
        Cats2->currentIndex() > 0 ? Cats2->currentText().toStdString() : "none");
    StoreWidths();
}

void TSitesPanel::Button7Click() {
    controller_.SelectAll();
}

void TSitesPanel::Button8Click() {
    controller_.DeselectAll();
}

void TSitesPanel::Button44Click() {
    try {
        // The column layout is saved before the filter dialog opens; a failure does not stop the
        // dialog.
        controller_.SaveColumns();
    } catch (const std::exception&) {
        // written again with the next change
    }
    controller_.RememberCats();
    // Created once with the panel as parent; FormShow prepares it before each exec.
    if (!form17_)
        form17_ = new TForm17(controller_, this);
    form17_->FormShow();
    form17_->exec();
}

void TSitesPanel::ColumnsEditor1Click() {
    try {
        controller_.SaveColumns();
    } catch (const std::exception&) {
        // written again with the next change
    }
    if (!form16_)
        form16_ = new TForm16(controller_, this);
    form16_->FormShow();
    form16_->exec();
}

void TSitesPanel::BitBtn2Click() {
    // The toggle state lives in the button text: any caption other than "Show &Legend" means the
    // legend is showing.
    if (LegendButton->text() != "Show &Legend") {
        LegendButton->setText("Show &Legend");
        if (legend_)
            legend_->hide();
        return;
    }
    if (!legend_) {
        legend_ = new TLegendForm(window());
        // When the legend hides itself, the caption goes back to "Show &Legend" so the next click
        // shows it again.
        connect(legend_, &TLegendForm::Hidden, this, [this] {
            if (LegendButton->text() == "Hide &Legend")
                LegendButton->setText("Show &Legend");
        });
    }
    LegendButton->setText("Hide &Legend");
    legend_->PlaceBeside(window());
    legend_->show();
}

void TSitesPanel::BitBtn14Click() {
    if (!form43_)
        form43_ = new TForm43(controller_, window());
    form43_->Fill();
    form43_->exec();
}

void TSitesPanel::Blacklistselectedsite1Click() {
    controller_.BlacklistRow(FocusedRow());
}

void TSitesPanel::Opensiteinwebbrowser1Click() {
    const int row = FocusedRow();
    if (row < 0)
        return;
    const SitesR* s =
        controller_.List.RecordOf(controller_.List.Rows[row], controller_.Database().Table());
    if (!s)
        return;
    const std::string address = BrowserAddress(s->URL.str());
    // Nothing opens when BrowserAddress gives an empty string or no OpenUrl is set.
    if (!address.empty() && OpenUrl)
        OpenUrl(address);
}

void TSitesPanel::CreateProperties() {
    if (form2_)
        return;
    form2_ = new TForm2(controller_, window());
    // The dialog's address link goes through the same BrowserAddress check and OpenUrl call as the
    // popup menu command.
    form2_->OpenAddress = [this](const std::string& url) {
        const std::string address = BrowserAddress(url);
        if (!address.empty() && OpenUrl)
            OpenUrl(address);
    };
}

void TSitesPanel::SitesDblClick(bool siteInfo) {
    const int row = FocusedRow();
    if (row < 0)
        return;
    CreateProperties();
    // The dialog is shown only when Fill finds the row.
    if (form2_->Fill(row, siteInfo))
        form2_->exec();
}

}  // namespace sitedb::ui
