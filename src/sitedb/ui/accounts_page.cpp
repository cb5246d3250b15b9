/*
 * Builds and drives the page listing site accounts, with panels for default values and for one
 * site, and a retrieval mode where ticked sites are asked to resend account data. The page edits
 * the SiteAccounts it is given in place and leaves placing, saving and the retrieval worker to the
 * host; after a change it calls PlacePasswords, then a save. Retrieval goes Button16Click,
 * Button14Click, EnableCancelButton, the per-site report methods, then FinishPasswordRequest. The
 * filling_ flag keeps selection signals from copying rows into the site panel while the list is
 * rebuilt.
 */
#include "sitedb/ui/accounts_page.h"

#include <QBrush>
#include <QColor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "sitedb/site_accounts.h"
#include "sitedb/ui/login_dialog.h"

namespace sitedb::ui {

namespace {

// Column indexes of the Passwords tree, in the order of the header labels set in
// BuildPasswordList.
enum Column {
    kSiteColumn,
    kLoginColumn,
    kPasswordColumn,
    kKindColumn,
    kRequestedColumn,
    kUniqueColumn
};

// Messages shown by FinishPasswordRequest and the retrieval panel's note.
constexpr const char* kAborted = "Passwords information request aborted.";
constexpr const char* kRetrieved =
    "Account information has been retrieved successfully.\n"
    "Check your e-mail boxes and enter received logins and passwords to the password list.";
constexpr const char* kChooseSites =
    "Tick the sites whose account data you have forgotten and press \"Retrieve passwords\". "
    "The sites send it to your e-mail addresses.";

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QPushButton* MakeButton(const char* name, const char* caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

QLineEdit* MakeEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

// Drops the '&' mnemonic marker so "&Cancel" compares equal to "Cancel" in Button17Click.
QString WithoutMnemonic(QString caption) {
    return caption.remove('&');
}

}  // namespace

// The widgets are created without a parent and get one when the Build steps put them into layouts
// of this page.
TPasswordsPage::TPasswordsPage(SiteAccounts& accounts, IAccountsPageHost& host, QWidget* parent)
    : QWidget(parent),
      Passwords(new QTreeWidget),
      DefaultsPanel(new QGroupBox("Default values")),
      DefaultLogin(MakeEdit("DefaultLogin")),
      DefaultEmailLogin(MakeEdit("DefaultEmailLogin")),
      DefaultPassword(MakeEdit("DefaultPassword")),
      DefaultsError(new QLabel),
      SitePanel(new QGroupBox),
      SiteLabel(new QLabel("Site")),
      LoginLabel(new QLabel("Login:")),
      SiteLogin(MakeEdit("SiteLogin")),
      SitePassword(MakeEdit("SitePassword")),
      Button19(MakeButton("Button19", "OK")),
      Button20(MakeButton("Button20", "&Prev. Site")),
      Button21(MakeButton("Button21", "&Next Site")),
      Button16(MakeButton("Button16", "&Retrieve Forgotten Passwords")),
      Button13(MakeButton("Button13", "Edit Selected")),
      Button15(MakeButton("Button15", "Clear All")),
      Button2(MakeButton("Button2", "&Select All")),
      Button4(MakeButton("Button4", "&Deselect All")),
      Button24(MakeButton("Button24", "Select all &undefined")),
      Proceed(MakeButton("Proceed", "P&roceed")),
      RetrievalPanel(new QGroupBox),
      PassProgress1(new QProgressBar),
      PassView1(new QTreeWidget),
      Button14(MakeButton("Button14", "&Retrieve passwords")),
      Button17(MakeButton("Button17", "&Cancel")),
      accounts_(accounts),
      host_(host) {
    setObjectName("PagePasswords");
    // Both message helpers are reassignable members; plain text format keeps site names and
    // messages from being read as rich text.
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

    // Every widget must be placed by the Build steps and LayOutPage before WireBehaviour connects
    // them; the list itself is filled later, in PagePasswordsShow.
    BuildPasswordList();
    BuildDefaultsPanel();
    BuildSitePanel();
    BuildRetrievalPanel();
    LayOutPage();
    WireBehaviour();
}

void TPasswordsPage::BuildPasswordList() {
    Passwords->setObjectName("Passwords");
    Passwords->setHeaderLabels(
        {"Site Name", "Login", "Password", "Login is", "Requested", "Unique"});
    Passwords->setRootIsDecorated(false);
    Passwords->setSelectionMode(QAbstractItemView::SingleSelection);
    Passwords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Passwords->setUniformRowHeights(true);
    // One width per header label; the loop bound of 6 must follow the label count.
    const int widths[] = {150, 110, 80, 56, 70, 48};
    for (int c = 0; c < 6; ++c)
        Passwords->setColumnWidth(c, widths[c]);
}

void TPasswordsPage::BuildDefaultsPanel() {
    DefaultsPanel->setObjectName("DefaultsPanel");
    DefaultPassword->setEchoMode(QLineEdit::Normal);
    DefaultsError->setObjectName("DefaultsError");
    DefaultsError->setTextFormat(Qt::PlainText);
    DefaultsError->setWordWrap(true);
    DefaultsError->setStyleSheet("color: #b00000;");
    // The error label stays hidden until DefaultEdited refuses a text.
    DefaultsError->hide();
    auto* defaults = new QFormLayout(DefaultsPanel);
    defaults->setRowWrapPolicy(QFormLayout::WrapAllRows);
    defaults->addRow("Default login:", DefaultLogin);
    defaults->addRow("Default E-mail login:", DefaultEmailLogin);
    defaults->addRow("Default password:", DefaultPassword);
    defaults->addRow(DefaultsError);
}

void TPasswordsPage::BuildSitePanel() {
    SitePanel->setObjectName("SitePanel");
    SiteLabel->setObjectName("SiteLabel");
    SiteLabel->setTextFormat(Qt::PlainText);
    LoginLabel->setObjectName("LoginLabel");
    auto* site = new QFormLayout(SitePanel);
    site->setRowWrapPolicy(QFormLayout::WrapAllRows);
    site->addRow(SiteLabel);
    site->addRow(LoginLabel, SiteLogin);
    site->addRow("Password:", SitePassword);
    auto* moves = new QHBoxLayout;
    moves->addWidget(Button19);
    moves->addWidget(Button20);
    moves->addWidget(Button21);
    site->addRow(moves);
}

void TPasswordsPage::BuildRetrievalPanel() {
    RetrievalPanel->setObjectName("RetrievalPanel");
    PassProgress1->setObjectName("PassProgress1");
    PassProgress1->setRange(0, 100);
    PassView1->setObjectName("PassView1");
    PassView1->setHeaderLabels({"Site Name", "Result"});
    PassView1->setRootIsDecorated(false);
    PassView1->setColumnWidth(0, 140);
    auto* note = new QLabel(kChooseSites);
    note->setObjectName("RetrievalNote");
    note->setWordWrap(true);
    auto* retrieval = new QVBoxLayout(RetrievalPanel);
    retrieval->addWidget(note);
    retrieval->addWidget(PassView1, 1);
    retrieval->addWidget(PassProgress1);
    auto* run = new QHBoxLayout;
    run->addWidget(Button14);
    run->addWidget(Button17);
    retrieval->addLayout(run);
    // Starts hidden; Button16Click shows it and LeaveRetrievalMode hides it again.
    RetrievalPanel->hide();
}

void TPasswordsPage::LayOutPage() {
    auto* side = new QVBoxLayout;
    side->addWidget(DefaultsPanel);
    side->addWidget(SitePanel);
    side->addStretch();
    side->addWidget(Button16);
    side->addWidget(RetrievalPanel, 1);
    auto* sideWidget = new QWidget;
    sideWidget->setObjectName("AccountsSide");
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(250);
    side->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    top->addWidget(Passwords, 1);
    top->addWidget(sideWidget);
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {Button13, Button15, Button2, Button4, Button24})
        bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(Proceed);
    // The three select buttons appear only in retrieval mode.
    for (QPushButton* b : {Button2, Button4, Button24})
        b->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

void TPasswordsPage::WireBehaviour() {
    // Each 250 ms tick counts blinksLeft_ down and alternates a pink background with none; from 6
    // the ticks leave 5 to 0, giving three pink flashes, and the seventh tick drops below zero,
    // stops the timer and leaves a red border on the field.
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(250);
    connect(blinkTimer_, &QTimer::timeout, this, [this] {
        if (blinking_ == nullptr || --blinksLeft_ < 0) {
            blinkTimer_->stop();
            if (blinking_)
                blinking_->setStyleSheet("border: 1px solid #b00000;");
            return;
        }
        blinking_->setStyleSheet(blinksLeft_ % 2 ? "background: #ffb0b0;" : "");
    });

    // Both a click and a keyboard move of the current item copy the row into the site panel.
    connect(Passwords, &QTreeWidget::itemClicked, this, [this] { PasswordsClick(); });
    connect(Passwords, &QTreeWidget::currentItemChanged, this, [this] { PasswordsClick(); });
    // A double-click opens the edit dialog only outside retrieval mode.
    connect(Passwords, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!retrievalMode_)
            Button13Click();
    });
    connect(Button19, &QPushButton::clicked, this, &TPasswordsPage::Button19Click);
    connect(Button20, &QPushButton::clicked, this, &TPasswordsPage::Button20Click);
    connect(Button21, &QPushButton::clicked, this, &TPasswordsPage::Button21Click);
    connect(Button13, &QPushButton::clicked, this, &TPasswordsPage::Button13Click);
    connect(Button15, &QPushButton::clicked, this, &TPasswordsPage::Button15Click);
    connect(Button16, &QPushButton::clicked, this, &TPasswordsPage::Button16Click);
    connect(Button2, &QPushButton::clicked, this, &TPasswordsPage::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TPasswordsPage::Button4Click);
    connect(Button24, &QPushButton::clicked, this, &TPasswordsPage::Button24Click);
    connect(Button14, &QPushButton::clicked, this, &TPasswordsPage::Button14Click);
    connect(Button17, &QPushButton::clicked, this, &TPasswordsPage::Button17Click);
    connect(Proceed, &QPushButton::clicked, this, [this] { host_.Proceed(); });
    // textEdited fires only for user edits, not for setText in FillList, so refilling the fields
    // does not write back into the accounts.
    connect(DefaultLogin, &QLineEdit::textEdited, this,
            [this] { DefaultEdited(DefaultLogin, &SiteAccounts::CommonLogin); });
    connect(DefaultEmailLogin, &QLineEdit::textEdited, this,
            [this] { DefaultEdited(DefaultEmailLogin, &SiteAccounts::CommonEMailLogin); });
    connect(DefaultPassword, &QLineEdit::textEdited, this,
            [this] { DefaultEdited(DefaultPassword, &SiteAccounts::CommonPassword); });
}

// Rebuilds the tree with one item per account row, keeping the selected row number across the
// rebuild and restoring tick boxes in retrieval mode. filling_ makes PasswordsClick ignore the
// selection signals that clear() and the new items fire.
void TPasswordsPage::FillList() {
    filling_ = true;
    const int focused = FocusedRow();
    Passwords->clear();
    for (std::size_t i = 0; i < accounts_.Rows.size(); ++i) {
        new QTreeWidgetItem(Passwords);
        RefreshRow(static_cast<int>(i));
    }
    if (retrievalMode_)
        ShowTicks(true);
    Passwords->resizeColumnToContents(kSiteColumn);
    DefaultLogin->setText(Q(accounts_.CommonLogin));
    DefaultEmailLogin->setText(Q(accounts_.CommonEMailLogin));
    DefaultPassword->setText(Q(accounts_.CommonPassword));
    filling_ = false;
    // The old row is reselected only if it still exists; SetFocusedRow then copies it into the
    // site panel, since filling_ is already false.
    if (focused >= 0 && focused < Passwords->topLevelItemCount())
        SetFocusedRow(focused);
}

void TPasswordsPage::RefreshRow(int row) {
    QTreeWidgetItem* item = Passwords->topLevelItem(row);
    // Button19Click and StoreRetrievedAccount can pass -1 from FindAccountRow, and the tree and
    // the rows may differ in size; either case does nothing.
    if (item == nullptr || row >= static_cast<int>(accounts_.Rows.size()))
        return;
    const AccountRow& account = accounts_.Rows[static_cast<std::size_t>(row)];
    item->setText(kSiteColumn, Q(account.Site));
    item->setText(kLoginColumn, Q(account.Login));
    // Lists never show a password in clear; the site panel does, for editing.
    item->setText(kPasswordColumn, Q(MaskPassword(account.Password)));
    item->setText(kKindColumn, Q(account.Kind));
    item->setText(kRequestedColumn, Q(account.Requested));
    item->setText(kUniqueColumn, Q(account.Unique));
}

// With single selection the first selected item is the only one; -1 when nothing is selected.
int TPasswordsPage::FocusedRow() const {
    const QList<QTreeWidgetItem*> selected = Passwords->selectedItems();
    if (selected.isEmpty())
        return -1;
    return Passwords->indexOfTopLevelItem(selected.first());
}

// Selection and current item are set together, and PasswordsClick is called directly because
// currentItemChanged does not fire when the item was already current.
void TPasswordsPage::SetFocusedRow(int row) {
    QTreeWidgetItem* item = Passwords->topLevelItem(row);
    if (item == nullptr)
        return;
    Passwords->clearSelection();
    Passwords->setCurrentItem(item);
    item->setSelected(true);
    Passwords->scrollToItem(item);
    PasswordsClick();
}

void TPasswordsPage::PagePasswordsShow() {
    Button24->setEnabled(true);
    if (accounts_.Rows.empty())
        ClearPasswords(accounts_);
    FillList();
    // Selects the first row when nothing is selected, so the site panel shows a row.
    if (!accounts_.Rows.empty() && FocusedRow() < 0)
        SetFocusedRow(0);
    Passwords->setFocus();
}

void TPasswordsPage::PagePasswordsHide() {
    // Saving on leaving the page is the page control's.
}

void TPasswordsPage::PasswordsClick() {
    // Ignores selection signals during FillList, when tree items and account rows may not yet
    // match.
    if (filling_)
        return;
    const int row = FocusedRow();
    if (row < 0 || row >= static_cast<int>(accounts_.Rows.size()))
        return;
    const AccountRow& account = accounts_.Rows[static_cast<std::size_t>(row)];
    SiteLabel->setText(Q(account.Site));
    SiteLogin->setText(Q(account.Login));
    SitePassword->setText(Q(account.Password));
    // The login field is labelled "E-Mail:" for accounts of the e-mail kind.
    LoginLabel->setText(account.Kind == kEmailKind ? "E-Mail:" : "Login:");
}

// Next site; nothing happens on the last row or with no selection.
void TPasswordsPage::Button21Click() {
    const int row = FocusedRow();
    if (row >= 0 && row + 1 < Passwords->topLevelItemCount())
        SetFocusedRow(row + 1);
}

// Previous site; nothing happens on the first row or with no selection.
void TPasswordsPage::Button20Click() {
    const int row = FocusedRow();
    if (row > 0)
        SetFocusedRow(row - 1);
}

// Stores the site panel's login and password under the site name shown in SiteLabel. Both texts
// must pass IsAccountTextAllowed, and for a site in the list a non-empty login is refused when
// MailRuleEmptiesLogin says so for its kind; then the host places and saves.
void TPasswordsPage::Button19Click() {
    const std::string login = SiteLogin->text().toStdString();
    const std::string password = SitePassword->text().toStdString();
    if (!IsAccountTextAllowed(login) || !IsAccountTextAllowed(password)) {
        ShowMessage(QMessageBox::Warning, kAccountTextRefused);
        return;
    }
    const int row = FindAccountRow(accounts_, SiteLabel->text().toStdString());
    if (row >= 0 && !login.empty() &&
        MailRuleEmptiesLogin(accounts_.Rows[static_cast<std::size_t>(row)].Kind, login)) {
        ShowMessage(QMessageBox::Warning, kMailLoginNote);
        return;
    }
    SetSiteAccount(accounts_, SiteLabel->text().toStdString(), login, password);
    host_.PlacePasswords();
    // RefreshRow ignores -1, so a site not in the list only changes the accounts.
    RefreshRow(row);
    host_.SaveChanges();
}

// Edits the selected row in a dialog created once, kept as a child of the page and reused. The row
// is copied, so account.Site still holds the name while SetSiteAccount changes the rows.
void TPasswordsPage::Button13Click() {
    const int row = FocusedRow();
    if (row < 0 || row >= static_cast<int>(accounts_.Rows.size()))
        return;
    const AccountRow account = accounts_.Rows[static_cast<std::size_t>(row)];
    if (form10_ == nullptr)
        form10_ = new TForm10(this);
    form10_->Edit(Q(account.Site), Q(account.Kind), Q(account.Login), Q(account.Password));
    // A rejected dialog leaves the accounts unchanged.
    if (form10_->exec() != QDialog::Accepted)
        return;
    SetSiteAccount(accounts_, account.Site, form10_->Login().toStdString(),
                   form10_->Password().toStdString());
    host_.PlacePasswords();
    RefreshRow(row);
    PasswordsClick();
    host_.SaveChanges();
}

// Asks first; after clearing, the tree is rebuilt and the site panel refreshed, and the host hears
// AccountsChanged rather than a save.
void TPasswordsPage::Button15Click() {
    if (!AskYesNo(kClearAllQuestion))
        return;
    ClearAllPasswords(accounts_);
    host_.PlacePasswords();
    host_.AccountsChanged();
    FillList();
    PasswordsClick();
}

// Controls that must stay off during retrieval: the move and OK buttons and the three default
// fields.
void TPasswordsPage::SetEditingEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{Button21, Button20, Button19, DefaultLogin,
                                                      DefaultEmailLogin, DefaultPassword})
        w->setEnabled(on);
}

// Turning on gives an unchecked box only to items without one, so ticks survive a repeated call
// from FillList; turning off removes the check state data, so no box is drawn. The rows are then
// recoloured.
void TPasswordsPage::ShowTicks(bool on) {
    for (int i = 0; i < Passwords->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = Passwords->topLevelItem(i);
        if (on) {
            if (item->data(kSiteColumn, Qt::CheckStateRole).isNull())
                item->setCheckState(kSiteColumn, Qt::Unchecked);
        } else {
            item->setData(kSiteColumn, Qt::CheckStateRole, QVariant());
        }
    }
    PasswordsCustomDrawItem();
}

// In retrieval mode, greys every column of rows whose site the host cannot send a request to;
// otherwise all rows use the palette's text colour.
void TPasswordsPage::PasswordsCustomDrawItem() {
    const QBrush normal = Passwords->palette().text();
    const QBrush silver(QColor(192, 192, 192));
    for (int i = 0; i < Passwords->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = Passwords->topLevelItem(i);
        const bool dim =
            retrievalMode_ && !host_.SupportsRequest(item->text(kSiteColumn).toStdString());
        for (int c = 0; c < Passwords->columnCount(); ++c)
            item->setForeground(c, dim ? silver : normal);
    }
}

// Enters retrieval mode: the editing parts are hidden, the rows get tick boxes and the retrieval
// panel shows with a Cancel button, while the host is told that a submission runs.
void TPasswordsPage::Button16Click() {
    host_.ProgramNameFromEditor();
    PassView1->clear();
    PassProgress1->setValue(0);
    host_.SetSubmissionRunning(true);
    retrievalMode_ = true;
    Button13->hide();
    Button15->hide();
    for (QPushButton* b : {Button2, Button4, Button24})
        b->show();
    SetEditingEnabled(false);
    DefaultsPanel->hide();
    SitePanel->hide();
    Button16->hide();
    Button14->setEnabled(true);
    Button17->setEnabled(true);
    Button17->setText("&Cancel");
    Proceed->hide();
    Passwords->scrollToTop();
    ShowTicks(true);
    Passwords->resizeColumnToContents(kSiteColumn);
    RetrievalPanel->show();
}

void TPasswordsPage::Button2Click() {
    for (int i = 0; i < Passwords->topLevelItemCount(); ++i)
        Passwords->topLevelItem(i)->setCheckState(kSiteColumn, Qt::Checked);
}

void TPasswordsPage::Button4Click() {
    for (int i = 0; i < Passwords->topLevelItemCount(); ++i)
        Passwords->topLevelItem(i)->setCheckState(kSiteColumn, Qt::Unchecked);
}

// Bounded by both the tree and the account rows, as their counts may differ; rows already ticked
// stay ticked.
void TPasswordsPage::Button24Click() {
    for (int i = 0;
         i < Passwords->topLevelItemCount() && i < static_cast<int>(accounts_.Rows.size()); ++i) {
        if (IsUndefinedAccount(accounts_.Rows[static_cast<std::size_t>(i)]))
            Passwords->topLevelItem(i)->setCheckState(kSiteColumn, Qt::Checked);
    }
}

// One flag per tree item in tree order, which matches accounts_.Rows because FillList builds one
// item per row.
std::vector<bool> TPasswordsPage::TickedRows() const {
    std::vector<bool> ticked;
    for (int i = 0; i < Passwords->topLevelItemCount(); ++i)
        ticked.push_back(Passwords->topLevelItem(i)->checkState(kSiteColumn) == Qt::Checked);
    return ticked;
}

// Locks the page for the run and turns Cancel into Stop, which stays disabled until the host calls
// EnableCancelButton.
void TPasswordsPage::Button14Click() {
    PassView1->clear();
    PassProgress1->setValue(0);
    host_.SetSubmissionRunning(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Button13, Button15, Passwords, Button16,
                                                      Button14, Button2, Button4, Button24})
        w->setEnabled(false);
    SetEditingEnabled(false);
    Button17->setText("Stop");
    Button17->setEnabled(false);  // until the worker has started
    host_.StartRetrieval();
}

// The button's caption selects the action: "Stop" during a run, "Cancel" before one.
void TPasswordsPage::Button17Click() {
    const QString caption = WithoutMnemonic(Button17->text());
    if (caption == "Stop") {
        // The page stays as it is until the worker has really ended.
        Button17->setEnabled(false);
        // FinishPasswordRequest leaves retrieval mode once the host reports the end.
        host_.StopRetrieval();
    } else if (caption == "Cancel") {
        LeaveRetrievalMode();
    }
}

// Undoes Button16Click and Button14Click. Updates are off while the ticks are removed so the tree
// repaints once.
void TPasswordsPage::LeaveRetrievalMode() {
    retrievalMode_ = false;
    Proceed->show();
    DefaultsPanel->show();
    SitePanel->show();
    Button16->show();
    Button16->setEnabled(true);
    RetrievalPanel->hide();
    Passwords->setUpdatesEnabled(false);
    Passwords->scrollToTop();
    ShowTicks(false);
    Passwords->setUpdatesEnabled(true);
    Passwords->setEnabled(true);
    host_.SetSubmissionRunning(false);
    Button14->setText("Retrieve Passwords");
    Button13->show();
    Button15->show();
    Button13->setEnabled(true);
    Button15->setEnabled(true);
    for (QPushButton* b : {Button2, Button4, Button24}) {
        b->setEnabled(true);
        b->hide();
    }
    SetEditingEnabled(true);
    Button17->setText("&Cancel");
}

void TPasswordsPage::EnableCancelButton() {
    Button17->setEnabled(true);
}

// The newest request goes on top, so MarkRequestDone and MarkRequestNotFound mark item 0.
void TPasswordsPage::AddRequestRow(const std::string& site) {
    PassView1->insertTopLevelItem(0, new QTreeWidgetItem({Q(site), QString()}));
    PassView1->resizeColumnToContents(0);
}

void TPasswordsPage::ShowRequestProgress(int percent) {
    PassProgress1->setValue(percent);
}

// Marks the top result "Done"; the account row MarkAccountRequested returns is refreshed and
// unticked, and -1 skips both.
void TPasswordsPage::MarkRequestDone(const std::string& site, const std::string& requested) {
    if (QTreeWidgetItem* top = PassView1->topLevelItem(0))
        top->setText(1, "Done");
    const int row = MarkAccountRequested(accounts_, site, requested);
    if (row >= 0) {
        RefreshRow(row);
        if (QTreeWidgetItem* item = Passwords->topLevelItem(row))
            item->setCheckState(kSiteColumn, Qt::Unchecked);
    }
    host_.SaveProgramPasswords();
}

void TPasswordsPage::MarkRequestNotFound() {
    if (QTreeWidgetItem* top = PassView1->topLevelItem(0))
        top->setText(1, "Not Found");
}

void TPasswordsPage::StoreRetrievedAccount(const std::string& site, const std::string& login,
                                           const std::string& password) {
    sitedb::StoreRetrievedAccount(accounts_, site, login, password);
    host_.PlacePasswords();
    // FindAccountRow may give -1, which RefreshRow ignores.
    RefreshRow(FindAccountRow(accounts_, site));
    host_.SaveProgramPasswords();
}

// Called once the worker has ended, whether stopped or not; the page leaves retrieval mode before
// the message shows.
void TPasswordsPage::FinishPasswordRequest(bool stopped) {
    LeaveRetrievalMode();
    Passwords->update();
    if (stopped)
        ShowMessage(QMessageBox::Critical, kAborted);
    else
        ShowMessage(QMessageBox::Information, kRetrieved);
    host_.SaveChanges();
}

// The member pointer picks the SiteAccounts field to write. A refused text leaves the stored value
// unchanged, shows the error and blinks the field; an accepted one clears the field's style and
// the error.
void TPasswordsPage::DefaultEdited(QLineEdit* field, std::string SiteAccounts::*member) {
    const std::string text = field->text().toStdString();
    if (!IsAccountTextAllowed(text)) {
        DefaultsError->setText(kAccountTextRefused);
        DefaultsError->show();
        Blink(field);
        return;
    }
    field->setStyleSheet("");
    DefaultsError->hide();
    accounts_.*member = text;
    host_.AccountsChanged();
}

// A new field takes over the blinking and the previous one's style is cleared; restarting with 6
// gives three flashes, then the red border.
void TPasswordsPage::Blink(QLineEdit* field) {
    if (blinking_ && blinking_ != field)
        blinking_->setStyleSheet("");
    blinking_ = field;
    blinksLeft_ = 6;
    blinkTimer_->start();
}

}  // namespace sitedb::ui
