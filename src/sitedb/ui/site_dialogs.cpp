/*
 * Four dialogs over the Sites list controller: a columns editor, a site filter, a blacklist editor
 * and a notice of sites that still need categories. The first three are loaded from the controller
 * by FormShow or Fill before they are shown. They keep edits only in their widgets and pass the
 * result to the controller through one Apply call when OK is pressed, then accept. Cancel and
 * reject never reach an Apply call, so the controller stays as it was. TForm21 holds no controller
 * and only runs the caller's OnOk callback.
 */
#include "sitedb/ui/site_dialogs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/encoding.h"

namespace sitedb::ui {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Auto-default is off, so Enter goes to the dialog's default button and not to whichever button
// has the focus.
QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The date picker's day and the stored day number.
QDate ToQDate(platform::DateTime value) {
    const platform::CivilDate day = platform::DecodeDate(value);
    return QDate(day.year, day.month, day.day);
}

// Only the picker's year, month and day are handed to EncodeDate.
platform::DateTime FromQDate(const QDate& date) {
    return platform::EncodeDate(date.year(), date.month(), date.day());
}

}  // namespace

// ---- TForm16 ----

TForm16::TForm16(SiteListController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("Form16");
    setWindowTitle("Columns Editor");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Available Columns:"), 0, 0);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName("ListView1");
    layout->addWidget(ListView1, 1, 0, 6, 1);
    // Each move button is described by its caption, its object name and the list operation it
    // runs. The operation takes the entries and the current row and returns the row to select
    // afterwards.
    struct Move {
        const char* Caption;
        const char* Name;
        int (*Fn)(std::vector<ColumnEditorEntry>&, int);
    };
    const Move moves[] = {{"To The Top", "Button1", &MoveToTop},
                          {"Move Up", "Button2", &MoveUp},
                          {"Move Down", "Button3", &MoveDown},
                          {"To Bottom", "Button4", &MoveToBottom}};
    int r = 1;
    for (const Move& m : moves) {
        QPushButton* b = Button(m.Caption, m.Name, this);
        auto fn = m.Fn;
        // The function pointer is captured by value, so each button keeps its own operation after
        // the loop ends.
        connect(b, &QPushButton::clicked, this, [this, fn] { Moved(fn); });
        layout->addWidget(b, r++, 1);
    }
    // Row 5 takes the spare height, which keeps the four move buttons in rows 1 to 4 together at
    // the top.
    layout->setRowStretch(5, 1);
    QPushButton* ok = Button("OK", "Button5", this);
    ok->setDefault(true);
    QPushButton* cancel = Button("Cancel", "Button6", this);
    connect(ok, &QPushButton::clicked, this, &TForm16::Button5Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 7, 0, 1, 2);
    // Ticking a box, clicking an item and double clicking one all run ListView1Click, so
    // ForceRequiredTicks is applied after every change.
    connect(ListView1, &QListWidget::itemChanged, this, [this] { ListView1Click(); });
    connect(ListView1, &QListWidget::itemClicked, this, [this] { ListView1Click(); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { ListView1Click(); });
    resize(360, 420);
}

void TForm16::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The OK button is found by its object name, so it must keep the name "Button5" given in the
    // constructor.
    if (QWidget* ok = findChild<QPushButton*>("Button5"))
        ok->setFocus();
}

void TForm16::keyReleaseEvent(QKeyEvent* event) {
    // Escape is handled when the key is released, and it closes the dialog without applying
    // anything.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TForm16::FormShow() {
    platform::Lines lines;
    // The file name is matched ignoring case inside the application folder. Its text goes through
    // ToUtf8 before it is split into lines.
    const std::filesystem::path path =
        platform::FindPathIgnoringCase(controller_.Database().Config().AppFolder / "columns.ini");
    lines = platform::SplitLines(platform::text::ToUtf8(platform::LoadFileToString(path)));
    // -1 leaves no current row, so the move buttons do nothing until an item is picked.
    Fill(ColumnEditorEntries(lines), -1);
}

void TForm16::Fill(const std::vector<ColumnEditorEntry>& entries, int current) {
    // setCheckState below emits itemChanged, which would run ListView1Click on a half-built list;
    // filling_ makes that handler return at once.
    filling_ = true;
    ListView1->clear();
    for (const ColumnEditorEntry& e : entries) {
        auto* item = new QListWidgetItem(Q(e.Caption), ListView1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(e.Ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Restores the selection after a move. If the operation returns 3, row 3 becomes current in
    // the rebuilt list.
    if (current >= 0)
        ListView1->setCurrentRow(current);
    filling_ = false;
}

// Reads captions and ticks back from the widget in display order, so OK and the move buttons work
// on the user's changes so far.
std::vector<ColumnEditorEntry> TForm16::Entries() const {
    std::vector<ColumnEditorEntry> entries;
    for (int i = 0; i < ListView1->count(); ++i) {
        const QListWidgetItem* item = ListView1->item(i);
        entries.push_back({item->text().toStdString(), item->checkState() == Qt::Checked});
    }
    return entries;
}

void TForm16::Moved(int (*move)(std::vector<ColumnEditorEntry>&, int)) {
    const int current = ListView1->currentRow();
    // With no current row nothing moves and the list is not rebuilt.
    if (current < 0)
        return;
    std::vector<ColumnEditorEntry> entries = Entries();
    const int to = move(entries, current);
    // The whole list is rebuilt from the moved vector; no single widget item is moved.
    Fill(entries, to);
}

void TForm16::ListView1Click() {
    if (filling_)
        return;
    std::vector<ColumnEditorEntry> entries = Entries();
    // The ticks are corrected in place rather than by rebuilding the list, so the current row
    // stays as it was.
    ForceRequiredTicks(entries);
    // The guard is needed again because each setCheckState below emits itemChanged, which would
    // re-enter this method.
    filling_ = true;
    for (int i = 0; i < ListView1->count(); ++i) {
        ListView1->item(i)->setCheckState(
            entries[static_cast<std::size_t>(i)].Ticked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

void TForm16::Button5Click() {
    std::vector<ColumnEditorEntry> entries = Entries();
    // Applied again here, so the controller gets corrected ticks even when no item signal fired.
    ForceRequiredTicks(entries);
    controller_.ApplyColumnEditor(entries);
    accept();
}

// ---- TForm17 ----

TForm17::TForm17(SiteListController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("Form17");
    setWindowTitle("Site's Filter");
    auto* layout = new QGridLayout(this);
    // One entry per check box: the FilterR member it edits, its caption and object name, and its
    // place. Column 0 puts the box in the Sites group; any other value puts it in the Product
    // group.
    struct Box {
        bool FilterR::*Field;
        const char* Caption;
        const char* Name;
        int Row;
        int Column;
    };
    const Box boxes[] = {
        {&FilterR::ShowShareware, "Shareware Sites", "Shareware", 0, 0},
        {&FilterR::ShowFreeware, "Freeware Sites", "Freeware", 1, 0},
        {&FilterR::ShowGames, "Game Sites", "Games", 2, 0},
        {&FilterR::ShowPAD, "PAD Supported", "PAD", 3, 0},
        {&FilterR::ShowReqAuth, "Requires authentication", "Req_Auth", 4, 0},
        {&FilterR::ShowNotReqAuth, "Not requires authentication", "Not_Req_Auth", 5, 0},
        {&FilterR::ShowAffiliate, "Affiliate program required", "Affiliate", 6, 0},
        {&FilterR::ShowRegNowAff, "RegNow Aff. Sites", "RegNow_Aff", 7, 0},
        {&FilterR::ShowShareItAff, "ShareIt! Aff. Sites", "ShareIt_Aff", 8, 0},
        {&FilterR::ShowRegSoftAff, "RegSoft Aff. Sites", "RegSoft_Aff", 9, 0},
        {&FilterR::ShowESellerateAff, "eSellerate Aff. Sites", "eSellerate_Aff", 10, 0},
        {&FilterR::ShowSubmitted, "Product was submitted", "Submitted", 0, 1},
        {&FilterR::ShowNotSubmitted, "Product was not submitted", "Not_Submitted", 1, 1},
        {&FilterR::ShowLatestSubmitted, "Latest version was submitted", "Latest_Submitted", 2, 1},
        {&FilterR::ShowLatestListed, "Latest version is listed", "Latest_Listed", 3, 1},
        {&FilterR::ShowOlderListed, "Older version is listed", "Older_Listed", 4, 1},
        {&FilterR::ShowNotListed, "Program is not listed", "Not_Listed", 5, 1},
        {&FilterR::SubmittedBefore, "Not submitted after", "Submitted_Before", 6, 1},
    };
    auto* left = new QGroupBox("Sites", this);
    auto* right = new QGroupBox("Product", this);
    auto* leftLayout = new QVBoxLayout(left);
    auto* rightLayout = new QVBoxLayout(right);
    for (const Box& b : boxes) {
        auto* box = new QCheckBox(b.Caption, this);
        box->setObjectName(b.Name);
        // boxes_ holds the member-to-box pairs that FormShow and Button5Click walk through, and
        // that Box searches.
        boxes_.emplace_back(b.Field, box);
        (b.Column == 0 ? leftLayout : rightLayout)->addWidget(box);
        // The date picker goes straight below the "Not submitted after" box.
        if (b.Field == &FilterR::SubmittedBefore) {
            Date = new QDateEdit(this);
            Date->setObjectName("DateTimePicker1");
            Date->setDisplayFormat("d MMMM yyyy");
            Date->setCalendarPopup(true);
            rightLayout->addWidget(Date);
        }
    }
    // The stretch goes only at the end of the Product group, keeping its boxes and the picker at
    // the top.
    rightLayout->addStretch();
    layout->addWidget(left, 0, 0);
    layout->addWidget(right, 0, 1);
    auto* languages = new QGroupBox("Site Language", this);
    auto* languagesLayout = new QVBoxLayout(languages);
    Languages = new QListWidget(languages);
    Languages->setObjectName("Languages");
    languagesLayout->addWidget(Languages);
    layout->addWidget(languages, 0, 2);
    auto* ok = Button("OK", "Button5", this);
    ok->setDefault(true);
    auto* cancel = Button("Cancel", "Button6", this);
    connect(ok, &QPushButton::clicked, this, &TForm17::Button5Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 1, 0, 1, 3);
}

void TForm17::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
}

// A linear search over boxes_. It returns nullptr for any bool member of FilterR that has no box
// in the table.
QCheckBox* TForm17::Box(bool FilterR::*field) const {
    for (const auto& [f, box] : boxes_) {
        if (f == field)
            return box;
    }
    return nullptr;
}

void TForm17::FormShow() {
    // Each time the dialog is loaded, the boxes, the date and the language ticks show the
    // controller's current filter.
    const FilterR& f = controller_.Filter;
    for (const auto& [field, box] : boxes_)
        box->setChecked(f.*field);
    Date->setDate(ToQDate(f.SubmittedBeforeDate));
    Languages->clear();
    const std::vector<std::string> chosen = FilterLanguages(f.Language);
    // The list offers each language that DistinctLanguages finds in the database table. A language
    // is ticked when LanguageShown accepts it for the current filter's language text.
    for (const std::string& language : DistinctLanguages(controller_.Database().Table())) {
        auto* item = new QListWidgetItem(Q(language), Languages);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(LanguageShown(f.Language, language) ? Qt::Checked : Qt::Unchecked);
    }
}

void TForm17::Button5Click() {
    // Starts from a copy of the current filter, so FilterR fields with no widget keep their
    // values.
    FilterR f = controller_.Filter;
    for (const auto& [field, box] : boxes_)
        f.*field = box->isChecked();
    f.SubmittedBeforeDate = FromQDate(Date->date());
    // Two parallel vectors: entries[i] is the caption of row i and ticked[i] is its tick.
    // LanguageText turns them back into the filter's language text.
    std::vector<std::string> entries;
    std::vector<bool> ticked;
    for (int i = 0; i < Languages->count(); ++i) {
        entries.push_back(Languages->item(i)->text().toStdString());
        ticked.push_back(Languages->item(i)->checkState() == Qt::Checked);
    }
    f.Language = LanguageText(entries, ticked);
    // Only here does the controller see the new filter.
    controller_.ApplyFilter(f);
    accept();
}

// ---- TForm43 ----

TForm43::TForm43(SiteListController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("Form43");
    setWindowTitle("Blacklisted sites");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The following sites are not being shown in site list."));
    BlackList = new QListWidget(this);
    BlackList->setObjectName("BlackList");
    // The list is sorted, so OK hands the names to the controller in sorted order, not in the
    // order Fill added them.
    BlackList->setSortingEnabled(true);
    BlackList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BlackList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter makes Delete in the list remove the selection, the same as the button and the
    // menu entry.
    BlackList->installEventFilter(this);
    layout->addWidget(BlackList);
    auto* menu = new QMenu(this);
    QAction* remove = menu->addAction("&Remove Selected");
    remove->setObjectName("RemoveSelected1");
    connect(remove, &QAction::triggered, this, &TForm43::Button2Click);
    connect(BlackList, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(BlackList->mapToGlobal(at)); });
    auto* buttons = new QHBoxLayout;
    QPushButton* removeButton = Button("&Remove from list", "Button2", this);
    QPushButton* ok = Button("&OK", "Button1", this);
    ok->setDefault(true);
    connect(removeButton, &QPushButton::clicked, this, &TForm43::Button2Click);
    connect(ok, &QPushButton::clicked, this, &TForm43::Button1Click);
    buttons->addWidget(removeButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    resize(380, 360);
}

void TForm43::Fill() {
    // Reloads from the controller, which drops any removals that were not confirmed with OK.
    BlackList->clear();
    for (const std::string& name : controller_.Blacklist())
        BlackList->addItem(Q(name));
}

void TForm43::Button2Click() {
    // Walks from the end so that takeItem never shifts a row not yet visited. With rows 1 and 2 of
    // 4 selected, row 2 goes first and row 1 stays where it was.
    for (int i = BlackList->count() - 1; i >= 0; --i) {
        if (BlackList->item(i)->isSelected())
            delete BlackList->takeItem(i);
    }
}

void TForm43::Button1Click() {
    // Removals so far live only in the widget; the controller is given the remaining names here.
    std::vector<std::string> names;
    for (int i = 0; i < BlackList->count(); ++i)
        names.push_back(BlackList->item(i)->text().toStdString());
    controller_.ApplyBlacklist(names);
    accept();
}

void TForm43::keyPressEvent(QKeyEvent* event) {
    // Esc confirms like OK; only the close box leaves the blacklist as it was.
    if (event->key() == Qt::Key_Escape) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm43::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BlackList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Button2Click();
        // Returning true keeps the Delete key from reaching the list itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TForm21 ----

TForm21::TForm21(QWidget* parent) : QDialog(parent) {
    setObjectName("Form21");
    setWindowTitle("Categories must be selected");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("You have to select categories for the following sites:"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    layout->addWidget(ListBox1);
    QPushButton* ok = Button("OK", "Button1", this);
    ok->setDefault(true);
    // The caller's OnOk runs before the dialog closes, and only when it is set.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (OnOk)
            OnOk();
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    resize(340, 300);
}

void TForm21::SetSites(const std::vector<std::string>& names) {
    // Clears the old entries first, so each call shows exactly the names it is given.
    ListBox1->clear();
    for (const std::string& name : names)
        ListBox1->addItem(Q(name));
}

}  // namespace sitedb::ui
