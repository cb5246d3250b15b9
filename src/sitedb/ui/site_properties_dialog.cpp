/*
 * Shows one site's properties in two tabs: the category choice with login and password, and
 * read-only site information. Fill loads a controller row into the widgets and into the snapshot
 * shown_. The Find buttons move the Category selection by searching the combo's entries, and OK
 * checks the account values before ApplyProperties writes them back. The PAD category index and
 * the keywords survive between calls, so the next Fill offers the ones from the last OK.
 */
#include "sitedb/ui/site_properties_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sitedb::ui {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TForm2::TForm2(SiteListController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("Form2");
    setWindowTitle("Site Properties");
    auto* layout = new QVBoxLayout(this);
    SiteLabel = new QLabel(this);
    SiteLabel->setObjectName("SiteLabel");
    // Plain text, so a site name is shown as it is and never read as markup.
    SiteLabel->setTextFormat(Qt::PlainText);
    QFont bold = SiteLabel->font();
    bold.setBold(true);
    SiteLabel->setFont(bold);
    layout->addWidget(SiteLabel);
    Pages = new QTabWidget(this);
    Pages->setObjectName("PageControl1");
    layout->addWidget(Pages);
    Pages->addTab(BuildCategoryPage(), "Category");
    Pages->addTab(BuildSiteInfoPage(), "Site Info");
    layout->addLayout(BuildButtons());
    // Must come after the page builders, because it connects the Find, Clear, OK and Cancel
    // buttons they create.
    WireBehaviour();
    resize(500, 380);
}

QWidget* TForm2::BuildCategoryPage() {
    auto* categoryPage = new QWidget;
    categoryPage->setObjectName("CategoryTab");
    auto* form = new QFormLayout(categoryPage);
    // Each Find button is appended to finds_ in build order, and WireBehaviour relies on that
    // order to pair it with its handler.
    auto findRow = [&](QWidget* field, const char* name) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        auto* find = new QPushButton("Find", categoryPage);
        find->setObjectName(name);
        find->setAutoDefault(false);
        finds_.push_back(find);
        row->addWidget(find);
        return row;
    };
    SpecificCategory = new QLineEdit(categoryPage);
    SpecificCategory->setObjectName("Edit1");
    form->addRow("PAD File Specific Category:", findRow(SpecificCategory, "Button1"));
    PadCategories = new QComboBox(categoryPage);
    PadCategories->setObjectName("ComboBox1");
    form->addRow("PAD File Categories:", findRow(PadCategories, "Button2"));
    Keywords = new QLineEdit(categoryPage);
    Keywords->setObjectName("Edit2");
    form->addRow(new QLabel("Find using keywords (separate keywords with spaces):"));
    form->addRow(findRow(Keywords, "Button3"));
    auto* categoryRow = new QHBoxLayout;
    Category = new QComboBox(categoryPage);
    Category->setObjectName("CategoryCombo");
    categoryRow->addWidget(Category, 1);
    clear_ = new QPushButton("Clear", categoryPage);
    clear_->setObjectName("Button6");
    clear_->setAutoDefault(false);
    categoryRow->addWidget(clear_);
    form->addRow("Category:", categoryRow);
    Login = new QLineEdit(categoryPage);
    Login->setObjectName("LoginEdit");
    form->addRow("Login:", Login);
    Password = new QLineEdit(categoryPage);
    Password->setObjectName("PasswordEdit");
    form->addRow("Password:", Password);
    return categoryPage;
}

QWidget* TForm2::BuildSiteInfoPage() {
    auto* infoPage = new QWidget;
    infoPage->setObjectName("SiteInfoTab");
    auto* info = new QVBoxLayout(infoPage);
    auto group = [&](const char* caption) {
        auto* box = new QGroupBox(caption, infoPage);
        auto* row = new QHBoxLayout(box);
        info->addWidget(box);
        return row;
    };
    // Each Info call appends a box with no member yet, and the line after it sets that member.
    // Fill and the click handler both read the member through info_, so every box needs one.
    QHBoxLayout* accepts = group("Accepts: ");
    accepts->addWidget(Info("All", "AcceptsAll"));
    info_.back().second = &SiteProperties::AcceptsAll;
    accepts->addWidget(Info("Games", "AcceptsGames"));
    info_.back().second = &SiteProperties::AcceptsGames;
    accepts->addWidget(Info("Freeware", "AcceptsFreeware"));
    info_.back().second = &SiteProperties::AcceptsFreeware;
    QHBoxLayout* affiliate = group("Affiliate: ");
    const std::pair<const char*, bool SiteProperties::*> services[] = {
        {"RegNow", &SiteProperties::RegNow},
        {"ShareIt!", &SiteProperties::ShareIt},
        {"RegSoft", &SiteProperties::RegSoft},
        {"eSellerate", &SiteProperties::ESellerate},
        {"Required", &SiteProperties::AffiliateRequired}};
    // The service name serves as both the caption and the object name.
    for (const auto& [caption, field] : services) {
        affiliate->addWidget(Info(caption, caption));
        info_.back().second = field;
    }
    QHBoxLayout* categories = group("Categories: ");
    categories->addWidget(Info("Yes", "CategoriesYes"));
    info_.back().second = &SiteProperties::TakesCategories;
    QHBoxLayout* account = group("Author account: ");
    account->addWidget(Info("Yes", "AccountYes"));
    info_.back().second = &SiteProperties::AuthorAccount;
    info->addWidget(new QLabel("Comments:"));
    comments_ = new QLabel(infoPage);
    comments_->setObjectName("Comments");
    comments_->setTextFormat(Qt::PlainText);
    comments_->setWordWrap(true);
    info->addWidget(comments_);
    auto* urlRow = new QHBoxLayout;
    urlRow->addWidget(new QLabel("Site URL:"));
    SiteUrl = new QLabel(infoPage);
    SiteUrl->setObjectName("SiteUrl");
    SiteUrl->setTextFormat(Qt::PlainText);
    SiteUrl->setCursor(Qt::PointingHandCursor);
    SiteUrl->setStyleSheet("color: blue; text-decoration: underline;");
    // The label has no click signal, so eventFilter catches its mouse release to open the address.
    SiteUrl->installEventFilter(this);
    urlRow->addWidget(SiteUrl, 1);
    info->addLayout(urlRow);
    info->addStretch();
    return infoPage;
}

QHBoxLayout* TForm2::BuildButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("Button4");
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("Button5");
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    return buttons;
}

void TForm2::WireBehaviour() {
    // The Find buttons in the order they were built.
    void (TForm2::*const findHandlers[])() = {&TForm2::Button1Click, &TForm2::Button2Click,
                                              &TForm2::Button3Click};
    // finds_[i] is connected to findHandlers[i]: the first Find runs Button1Click, the second
    // Button2Click and the third Button3Click. The builders and this array must list them in the
    // same order.
    for (std::size_t i = 0; i < finds_.size(); ++i)
        connect(finds_[i], &QPushButton::clicked, this, findHandlers[i]);
    connect(clear_, &QPushButton::clicked, this, &TForm2::Button6Click);
    connect(ok_, &QPushButton::clicked, this, &TForm2::Button4Click);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox* TForm2::Info(const char* caption, const char* name) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    // Display only: a click flips it back.
    connect(box, &QCheckBox::clicked, this, [this, box] {
        // The restored value comes from shown_, the snapshot taken by the last Fill.
        for (const auto& [b, field] : info_) {
            if (b == box)
                box->setChecked(shown_.*field);
        }
    });
    // The member is left null here; the caller sets it on info_.back() straight after this
    // returns.
    info_.emplace_back(box, nullptr);
    return box;
}

bool TForm2::Fill(int row, bool siteInfo) {
    // An out-of-range row leaves the dialog as it was and returns false.
    if (row < 0 || static_cast<std::size_t>(row) >= controller_.List.Rows.size())
        return false;
    row_ = row;
    // shown_ holds the row's properties for the info boxes' click handler, the URL click and
    // ChosenCategory at OK.
    shown_ = controller_.PropertiesOfRow(row);
    SiteLabel->setText(Q(shown_.SiteName));
    SpecificCategory->setText(Q(controller_.Product().PadSpecificCategory()));
    PadCategories->clear();
    for (const std::string& piece : SplitPadCategories(controller_.Product().PadCategories()))
        PadCategories->addItem(Q(piece));
    // Restores the PAD category picked at the last OK if it still exists. Index 3 with only two
    // pieces now gives -1, which means no selection.
    PadCategories->setCurrentIndex(padCategory_ < PadCategories->count() ? padCategory_ : -1);
    Keywords->setText(keywords_);
    Login->setText(Q(shown_.Login));
    Password->setText(Q(shown_.Password));
    // A value of "n/a" disables its edit field.
    Login->setEnabled(shown_.Login != "n/a");
    Password->setEnabled(shown_.Password != "n/a");
    for (const auto& [box, field] : info_)
        box->setChecked(shown_.*field);
    comments_->setText(Q(shown_.Comments));
    SiteUrl->setText(Q(shown_.URL));
    Category->clear();
    for (const std::string& entry : shown_.Categories)
        Category->addItem(Q(entry));
    // The snapshot's SelectedCategory picks the entry shown in the Category combo.
    Category->setCurrentIndex(shown_.SelectedCategory);
    // The category search fields and all Find buttons are enabled only when the site takes
    // categories.
    SpecificCategory->setEnabled(shown_.TakesCategories);
    PadCategories->setEnabled(shown_.TakesCategories);
    Keywords->setEnabled(shown_.TakesCategories);
    for (QPushButton* find : finds_)
        find->setEnabled(shown_.TakesCategories);
    // Tab 1 is Site Info and tab 0 is Category.
    Pages->setCurrentIndex(siteInfo ? 1 : 0);
    return true;
}

std::vector<std::string> TForm2::Entries() const {
    std::vector<std::string> entries;
    // Indices in the result match the Category combo's indices, so the search helpers can return a
    // combo index.
    for (int i = 0; i < Category->count(); ++i)
        entries.push_back(Category->itemText(i).toStdString());
    return entries;
}

void TForm2::Select(int index) {
    // Any index outside the combo, such as -1, leaves the current selection unchanged.
    if (index >= 0 && index < Category->count())
        Category->setCurrentIndex(index);
}

void TForm2::Button1Click() {
    // Button1Click and Button2Click differ only in the text searched for: the specific category
    // field here, the chosen PAD category in Button2Click.
    Select(FindCategoryAfter(Entries(), Category->currentIndex(),
                             SpecificCategory->text().toStdString()));
}

void TForm2::Button2Click() {
    Select(FindCategoryAfter(Entries(), Category->currentIndex(),
                             PadCategories->currentText().toStdString()));
}

void TForm2::Button3Click() {
    // The keyword text is split by KeywordWords, and BestKeywordEntry picks among the entries,
    // given the current index as well.
    Select(BestKeywordEntry(Entries(), Category->currentIndex(),
                            KeywordWords(Keywords->text().toStdString())));
}

void TForm2::Button6Click() {
    // Selects the combo's first entry.
    Category->setCurrentIndex(0);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SiteUrl && event->type() == QEvent::MouseButtonRelease) {
        if (OpenAddress)
            OpenAddress(shown_.URL);
        // Every release on the URL label is consumed, whether or not OpenAddress is set.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::Button4Click() {
    const std::string login = Login->text().toStdString();
    const std::string password = Password->text().toStdString();
    // On refusal the dialog stays open with the values as typed, and nothing is written to the
    // controller.
    if (!StorableAccountValue(login) || !StorableAccountValue(password)) {
        QMessageBox box(QMessageBox::Information, "Tarvolen",
                        "Login and password cannot hold the characters < and >.", QMessageBox::Ok,
                        this);
        // Plain text, so the < and > in the message are shown and not taken as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    // The category passed is what ChosenCategory makes of shown_ and the combo's current index.
    controller_.ApplyProperties(row_, ChosenCategory(shown_, Category->currentIndex()), login,
                                password);
    // Remembered only when OK succeeds, for the next Fill to restore.
    padCategory_ = PadCategories->currentIndex();
    keywords_ = Keywords->text();
    accept();
}

}  // namespace sitedb::ui
