// Step 2: the new passwords of the sites the main submit left pending.
#include "app/ui/submit/steps/step2_passwords.h"

#include <algorithm>
#include <initializer_list>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/submit/steps/step_host.h"
#include "app/ui/submit/steps/wizard_widgets.h"
#include "sitedb/site_accounts.h"
#include "sitedb/site_database.h"
#include "sitedb/sitelist/site_list_controller.h"
#include "sitedb/ui/login_dialog.h"

using wizard_widgets::Button;
using wizard_widgets::List;
using wizard_widgets::Q;
using wizard_widgets::S;

namespace {

QLineEdit* Edit(const char* name, QWidget* page) {
    auto* e = new QLineEdit(page);
    e->setObjectName(name);
    return e;
}

// The lines are pieces of two paragraphs; the memo wraps them at its own width.
QPlainTextEdit* Step2Note(QWidget* page) {
    auto* note = new QPlainTextEdit(page);
    note->setObjectName("Memo2");
    note->setReadOnly(true);
    QString text;
    for (const std::string& line : engine::Step2NoteLines())
        text += line.empty() ? QString("\n\n") : Q(line);
    note->setPlainText(text.trimmed());
    return note;
}

// The column as wide as its caption or the widest of its words, with the margins of a
// header section and of a cell.
void FitColumn(QTreeWidget* list, int column, std::initializer_list<const char*> words) {
    const QStyle* style = list->style();
    int text = list->header()->fontMetrics().horizontalAdvance(list->headerItem()->text(column));
    for (const char* word : words)
        text = std::max(text, list->fontMetrics().horizontalAdvance(word));
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1 +
                             style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list));
    list->setColumnWidth(column, text + margins);
}

}  // namespace

PasswordsStep::PasswordsStep(IStepWindow& window, ISubmissionData& data, QWidget* parent)
    : QWidget(parent), window_(window), data_(data) {
    QWidget* page = this;
    page->setObjectName("TabSheet13");
    QHBoxLayout* defaults = BuildDefaults();
    Passwords2 =
        List("Passwords2", {"Site Name", "Login", "Password", "Login is", "Validation"}, page);
    Passwords2->setColumnWidth(1, 100);
    Passwords2->setColumnWidth(2, 70);
    FitColumn(Passwords2, 3, {"LOGIN", "E-MAIL"});
    FitColumn(Passwords2, 4, {engine::kValidateWord});
    // The short columns keep their words whole; the site name takes the width left.
    Passwords2->header()->setStretchLastSection(false);
    Passwords2->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    BuildSiteFields();
    Connect();

    auto* site = new QGroupBox(page);
    auto* siteForm = new QFormLayout(site);
    siteForm->addRow(SiteName2);
    siteForm->addRow(LoginLabel2, Login2);
    siteForm->addRow("Password:", Password2);
    siteForm->addRow(Button6);

    auto* side = new QVBoxLayout;
    side->addWidget(site);
    side->addWidget(Step2Note(page), 1);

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
}

QHBoxLayout* PasswordsStep::BuildDefaults() {
    QWidget* page = this;
    DefaultLogin2 = Edit("DefaultLogin2", page);
    DefaultEmailLogin2 = Edit("DefaultEmailLogin2", page);
    DefaultPassword2 = Edit("DefaultPassword2", page);
    auto* defaults = new QHBoxLayout;
    for (auto [caption, field] : {std::pair{"Default login:", DefaultLogin2},
                                  std::pair{"Default E-mail login:", DefaultEmailLogin2},
                                  std::pair{"Default password:", DefaultPassword2}}) {
        defaults->addWidget(new QLabel(caption, page));
        defaults->addWidget(field, 1);
    }
    return defaults;
}

void PasswordsStep::BuildSiteFields() {
    QWidget* page = this;
    SiteName2 = new QLabel(page);
    SiteName2->setObjectName("SiteName2");
    SiteName2->setTextFormat(Qt::PlainText);
    LoginLabel2 = new QLabel("Login:", page);
    LoginLabel2->setObjectName("LoginLabel2");
    Login2 = Edit("Login2", page);
    Password2 = Edit("Password2", page);
    Button6 = Button("OK", "Button6", page);
    Button30 = Button("&Prev. Site", "Button30", page);
    Button31 = Button("&Next Site", "Button31", page);
    Button70 = Button("Edit", "Button70", page);
    Button33 = Button("Proceed", "Button33", page);
}

void PasswordsStep::Connect() {
    connect(Passwords2, &QTreeWidget::itemSelectionChanged, this, [this] { Passwords2Click(); });
    connect(Passwords2, &QTreeWidget::itemDoubleClicked, this, [this] { Button70Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button30, &QPushButton::clicked, this, [this] { Button30Click(); });
    connect(Button31, &QPushButton::clicked, this, [this] { Button31Click(); });
    connect(Button70, &QPushButton::clicked, this, [this] { Button70Click(); });
}

engine::WizardMove PasswordsStep::Shown(int restoringStep, bool stopRequested) {
    window_.SetLayoutKey("Step2");
    window_.Status(engine::kStep2Status);
    data_.Flow().JobKind = 2;
    app::MainState& state = data_.Main();
    const WizardWindow& window = data_.Window();
    // No run is on here, also when a stopped run passed the step 5 page on its way.
    state.SubmissionRunning = false;
    if (window.AccountDefaults) {
        const std::vector<std::string> d = window.AccountDefaults();
        if (d.size() == 3) {
            DefaultLogin2->setText(Q(d[0]));
            DefaultEmailLogin2->setText(Q(d[1]));
            DefaultPassword2->setText(Q(d[2]));
        }
    }
    sitedb::SiteListController& sites = *state.SiteList;
    for (int r = 0; r < static_cast<int>(sites.List.Rows.size()); ++r)
        sites.SetChecked(r, false);
    const sitedb::SiteDatabase& db = *state.Sites;
    const engine::SubmissionState& run = data_.RunState();
    passwordRows_ = engine::BuildPasswordRows(
        run.PendingSites, state.Accounts.Rows, [&db](const std::string& site) {
            const int index = db.FindDBIndexIgnoringCase(site);
            return index >= 0 && db.Site(index).Validate == engine::kValidateWord;
        });
    for (const std::string& name : run.PendingSites)
        sites.SetChecked(sites.List.RowOfNoCase(name), true);
    if (window.SitesChanged)
        window.SitesChanged();

    Passwords2->clear();
    for (std::size_t i = 0; i < passwordRows_.size(); ++i)
        Passwords2->addTopLevelItem(new QTreeWidgetItem);
    for (std::size_t i = 0; i < passwordRows_.size(); ++i)
        FillPasswordRow(static_cast<int>(i));
    if (Passwords2->topLevelItemCount() > 0) {
        Passwords2->setCurrentItem(Passwords2->topLevelItem(0));
        ShowPasswordRow(0);
    }
    data_.Flow().StepChangeAllowed = false;
    engine::WizardMove move;
    // After a Stop the run's own last save stands: it still holds the sites not yet run.
    if (restoringStep != 2 && !stopRequested)
        move.SaveResume = 2;
    if (state.Settings.Values.PlaySound)
        move.PlaySound = engine::WizardMove::Sound::AfterShowing;
    return move;
}

void PasswordsStep::FillPasswordRow(int row) {
    QTreeWidgetItem* item = Passwords2->topLevelItem(row);
    const engine::PasswordRow& r = passwordRows_[static_cast<std::size_t>(row)];
    item->setText(0, Q(r.Site));
    item->setText(1, Q(r.Login));
    item->setText(2, Q(sitedb::MaskPassword(r.Password)));
    item->setText(3, Q(r.LoginIs));
    item->setText(4, Q(r.Validation));
}

void PasswordsStep::ShowPasswordRow(int row) {
    if (row < 0 || row >= static_cast<int>(passwordRows_.size()))
        return;
    const engine::PasswordRow& r = passwordRows_[static_cast<std::size_t>(row)];
    SiteName2->setText(Q(r.Site));
    Login2->setText(Q(r.Login));
    Password2->setText(Q(r.Password));
    LoginLabel2->setText(Q(engine::LoginCaption(r.LoginIs)));
}

void PasswordsStep::Passwords2Click() {
    const QList<QTreeWidgetItem*> selected = Passwords2->selectedItems();
    if (selected.isEmpty())
        return;
    ShowPasswordRow(Passwords2->indexOfTopLevelItem(selected.front()));
}

void PasswordsStep::Button30Click() {
    const QList<QTreeWidgetItem*> selected = Passwords2->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = Passwords2->indexOfTopLevelItem(selected.front());
    if (row > 0)
        Passwords2->setCurrentItem(Passwords2->topLevelItem(row - 1));
}

void PasswordsStep::Button31Click() {
    const QList<QTreeWidgetItem*> selected = Passwords2->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = Passwords2->indexOfTopLevelItem(selected.front());
    if (row + 1 < Passwords2->topLevelItemCount())
        Passwords2->setCurrentItem(Passwords2->topLevelItem(row + 1));
}

void PasswordsStep::Button70Click() {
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

void PasswordsStep::Button6Click() {
    const std::string site = S(SiteName2->text());
    for (std::size_t i = 0; i < passwordRows_.size(); ++i) {
        if (passwordRows_[i].Site != site)
            continue;
        passwordRows_[i].Login = S(Login2->text());
        passwordRows_[i].Password = S(Password2->text());
        FillPasswordRow(static_cast<int>(i));
        break;
    }
    data_.Main().PasswordsToPlace = true;
}

engine::WizardMove PasswordsStep::Button33Click() {
    app::MainState& state = data_.Main();
    const WizardWindow& window = data_.Window();
    if (window.SetAccountDefaults)
        window.SetAccountDefaults(
            {S(DefaultLogin2->text()), S(DefaultEmailLogin2->text()), S(DefaultPassword2->text())});
    engine::WritePasswordRowsBack(passwordRows_, state.Accounts.Rows);
    if (window.AccountsChanged)
        window.AccountsChanged();
    data_.RunState().WorkSites = state.SiteList->TickedSiteNames();
    window_.SaveChanges();
    data_.Flow().JobKind = 3;
    return {.Step = 3};
}
