/*
 * Constructs the product editor and keeps its controls and session_.Editor in step. Each field
 * helper makes a control, records a binding from it to a ProductRecord member, registers it with
 * Watch and sends its change signal to Edit1Change. LoadEditor copies the record into every
 * binding with filling_ set, so that Modified ignores the resulting signals; StoreEditor copies
 * the controls back. Button23Click always stores first, refuses to save while any single-line
 * field holds < or >, then leaves the save to the session. Tab changes, SaveOnLeaving and
 * LeavePage save a modified product, with savedOnLeaving_ keeping LeavePage from saving again
 * right after SaveOnLeaving.
 */
#include "product/ui/editor/product_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/files/io_error.h"
#include "product/editor/editor_layout.h"
#include "product/product_lists.h"
#include "product/product_session.h"
#include "product/ui/dialogs/ask.h"
#include "product/ui/dialogs/file_dialog.h"
#include "product/ui/editor/description_panel.h"
#include "product/ui/editor/field_flashing.h"
#include "product/ui/editor/pages/editor_widgets.h"
#include "product/ui/editor/rate_box.h"

namespace product::ui {

using namespace editor_widgets;

namespace {

// Shown when CheckTagMarks finds a field with < or >; the save is then refused.
constexpr const char* kTagMarksNotSaved =
    "The product cannot be saved while a field holds the characters < or >. The fields are "
    "marked.";

// Captions in tab order; entry i captions pages[i] in the constructor, and kAffiliatesPage and
// kBackLinkPage count in this order.
const char* const kPageCaptions[] = {
    "Program",      "Additional", "Descriptions",      "Author and Company",
    "URL and File", "Affiliates", "Registration code", "Back link"};

}  // namespace

// fileDialog_ is set from ownDialog_.get(), which works only because ownDialog_ is declared, and
// so built, before it. PageControl3 and English start null and must be set while the pages are
// built, since LoadEditor calls English->SetTexts.
TProductInformation::TProductInformation(ProductSession& session, IAsk& ask,
                                         IProductDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      PageControl2(new QTabWidget(this)),
      PageControl3(nullptr),
      English(nullptr),
      Button23(new QPushButton("Save Changes", this)),
      Flashing(new TFieldFlashing(this)),
      session_(session),
      ask_(ask),
      dialogs_(dialogs),
      ownDialog_(std::make_unique<QtFileDialog>(this)),
      fileDialog_(ownDialog_.get()) {
    setObjectName("ProductEditor");
    PageControl2->setObjectName("PageControl2");
    Button23->setObjectName("Button23");
    // Building the pages registers every binding and watched field, so they all exist before
    // LoadEditor runs at the end.
    QWidget* pages[] = {ProgramPage(), AdditionalPage(), DescriptionsPage(), AuthorPage(),
                        UrlPage(),     AffiliatesPage(), RegistrationPage(), BackLinkPage()};
    // "Search Options" is never shown and holds nothing that is stored, so it has no page:
    // a hidden tab breaks the row's layout once the tabs need more than the window's width.
    for (int i = 0; i < 8; ++i)
        PageControl2->addTab(WithProceed(pages[i]), kPageCaptions[i]);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button23);
    layout->addLayout(bottom);
    // The lambda drops Button23Click's result; the button has no use for it.
    connect(Button23, &QPushButton::clicked, this, [this] { Button23Click(); });
    // Another inner page in front: a modified product is saved.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        // The save runs before the affiliate or back-link page is refreshed, and it runs on every
        // tab change while the product is modified.
        if (session_.ProductModified && session_.HasOpenProduct())
            Button23Click();
        if (index == kAffiliatesPage)
            TabSheet19Show();
        if (index == kBackLinkPage)
            TabSheet21Show();
    });
    LoadEditor();
}

// Besides marking the product, an edit clears savedOnLeaving_, so the next LeavePage saves again.
void TProductInformation::Modified() {
    if (filling_)
        return;
    session_.ProductModified = true;
    savedOnLeaving_ = false;
}

QLineEdit* TProductInformation::Text(QFormLayout* form, const char* caption, const char* tag,
                                     std::string ProductRecord::*member) {
    auto* edit = new QLineEdit;
    edit->setObjectName(tag);
    // This replaces QLineEdit's default limit of 32767 characters.
    edit->setMaxLength(kNoLengthLimit);
    // A null form leaves placing the edit to the caller, which receives it as the return value.
    if (form)
        form->addRow(caption, edit);
    // LoadEditor and StoreEditor walk the bindings in the order the fields were created.
    texts_.push_back({edit, member});
    Watch(edit, tag);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit1Change(edit); });
    return edit;
}

QComboBox* TProductInformation::List(const char* tag, std::string ProductRecord::*member,
                                     const std::vector<std::string>& entries) {
    auto* combo = new QComboBox;
    combo->setObjectName(tag);
    combo->addItems(QList(entries));
    // A record value missing from the entries is not added to the combo; see LoadEditor for what
    // then happens.
    lists_.push_back({combo, member});
    Watch(combo, tag);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { Edit1Change(combo); });
    return combo;
}

QCheckBox* TProductInformation::Check(const char* tag, const char* caption,
                                      bool ProductRecord::*member) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(tag);
    checks_.push_back({box, member});
    Watch(box, tag);
    connect(box, &QCheckBox::toggled, this, [this, box] { Edit1Change(box); });
    return box;
}

QPlainTextEdit* TProductInformation::Memo(QFormLayout* form, const char* caption, const char* tag,
                                          platform::Lines ProductRecord::*member) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(tag);
    // Unlike Text, this needs a form: a null one is not checked for.
    form->addRow(caption, memo);
    memos_.push_back({memo, member});
    Watch(memo, tag);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { Edit1Change(memo); });
    return memo;
}

TRateBox* TProductInformation::Rate(QFormLayout* form, const char* tag,
                                    std::string ProductRecord::*member) {
    // The caption is fixed, so each Rate box is labelled "Maximum commission rate:" with a "%"
    // after the box.
    auto* box = new TRateBox;
    box->setObjectName(tag);
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(new QLabel("%"));
    row->addStretch();
    form->addRow("Maximum commission rate:", row);
    rates_.push_back({box, member});
    Watch(box, tag);
    connect(box, &TRateBox::TextChanged, this, [this, box] { Edit1Change(box); });
    return box;
}

// Wraps a page's content with a "Proceed" button below it. The lambda passes the page, not an
// index, and BitBtn3Click finds its current position with indexOf.
QWidget* TProductInformation::WithProceed(QWidget* content) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 8, 4);
    row->addStretch();
    auto* proceed = new QPushButton("P&roceed");
    proceed->setObjectName("BitBtn3");
    connect(proceed, &QPushButton::clicked, this, [this, page] { BitBtn3Click(page); });
    row->addWidget(proceed);
    layout->addLayout(row);
    return page;
}

void TProductInformation::LoadEditor() {
    filling_ = true;
    const ProductRecord& e = session_.Editor;
    for (const TextBinding& b : texts_)
        b.Edit->setText(Q(e.*b.Member));
    for (const ListBinding& b : lists_)
        b.Combo->setCurrentIndex(b.Combo->findText(Q(e.*b.Member)));
    for (const CheckBinding& b : checks_)
        b.Box->setChecked(e.*b.Member);
    for (const MemoBinding& b : memos_)
        SetEditorLines(b.Memo, e.*b.Member);
    for (const RateBinding& b : rates_)
        b.Box->SetText(Q(e.*b.Member));
    // The operating systems always come from OperatingSystems(), the languages from the record's
    // own LanguageList, so a language added by Button10Click stays with the record.
    FillCheckList(osList_, OperatingSystems(), e.Program_OS_Support);
    FillCheckList(languageList_, e.LanguageList, e.Program_Language);
    LoadCountryAndState();
    for (std::size_t i = 0; i < codeTypes_.size(); ++i) {
        // The button whose CodeTypes() entry equals Code_Type is checked; codeTypes_ and
        // CodeTypes() share their order.
        codeTypes_[i]->setChecked(CodeTypes()[i] == e.Code_Type);
    }
    English->SetTexts(e.English);
    // Tabs are rebuilt from the record; CreateTab appends to DescriptionTabs, so back() is the
    // panel just made for that language.
    ClearTabs();
    for (const DescriptionTab& tab : e.DescriptionTabs) {
        CreateTab(tab.Language);
        DescriptionTabs.back()->SetTexts(tab);
    }
    // The four Reseller values 0 to 3, one per box in affiliateBoxes_.
    for (int i = 0; i < 4; ++i)
        UpdateAffiliateBox(static_cast<Reseller>(i));
    TabSheet19Show();
    filling_ = false;
}

void TProductInformation::StoreEditor() {
    ProductRecord& e = session_.Editor;
    for (const TextBinding& b : texts_)
        e.*b.Member = b.Edit->text().toStdString();
    for (const ListBinding& b : lists_)
        e.*b.Member = b.Combo->currentText().toStdString();
    for (const CheckBinding& b : checks_)
        e.*b.Member = b.Box->isChecked();
    for (const MemoBinding& b : memos_)
        e.*b.Member = EditorLines(b.Memo);
    for (const RateBinding& b : rates_)
        e.*b.Member = b.Box->Text().toStdString();
    e.Program_OS_Support = TickedEntries(osList_);
    e.Program_Language = TickedEntries(languageList_);
    // The state text is always stored; State_Province_Selected holds it only when it equals the
    // entry at the current index. Picking "Ohio" stores "Ohio" in both, typing "Ohioo" stores
    // "Ohioo" and an empty selection.
    e.State_Province = state_->currentText().toStdString();
    const int picked = state_->currentIndex();
    e.State_Province_Selected = picked >= 0 && state_->itemText(picked) == state_->currentText()
                                    ? e.State_Province
                                    : std::string();
    // A later checked button overrides an earlier one; with none checked Code_Type keeps its
    // value.
    for (std::size_t i = 0; i < codeTypes_.size(); ++i) {
        if (codeTypes_[i]->isChecked())
            e.Code_Type = CodeTypes()[i];
    }
    English->GetTexts(e.English);
    // DescriptionTabs are cleared and rebuilt, so a deleted tab leaves no entry behind.
    e.DescriptionTabs.clear();
    for (std::size_t i = 0; i < DescriptionTabs.size(); ++i) {
        DescriptionTab tab;
        // Tab 0 of PageControl3 is the English panel, so panel i of DescriptionTabs is tab i + 1.
        tab.Language = PageControl3->tabText(static_cast<int>(i) + 1).toStdString();
        DescriptionTabs[i]->GetTexts(tab);
        e.DescriptionTabs.push_back(std::move(tab));
    }
}

bool TProductInformation::Button23Click() {
    StoreEditor();
    if (!CheckTagMarks()) {
        ask_.Information(kTagMarksNotSaved);
        return false;
    }
    SaveResult result;
    try {
        // Only platform::IoError is caught and shown as an error; any other exception leaves this
        // method.
        result = session_.Button23Click();
    } catch (const platform::IoError& error) {
        ask_.Error(error.what());
        return false;
    }
    // Any outcome other than Saved is reported with the session's message and counts as not saved.
    if (result.Outcome != SaveOutcome::Saved) {
        ask_.Information(result.Message);
        return false;
    }
    // filling_ keeps the refreshed country and state from marking the product modified again right
    // after the save.
    filling_ = true;
    LoadCountryAndState();  // saving puts country and state in their usual form
    filling_ = false;
    // OnRenamed is optional and gets the product's new current name.
    if (result.Renamed && OnRenamed)
        OnRenamed(session_.CurrentProduct);
    return true;
}

void TProductInformation::SaveOnLeaving() {
    // Storing comes first, so the session record matches the controls even when no product is
    // open.
    StoreEditor();
    // An editor that holds no product of the catalogue has nothing to save.
    if (!session_.HasOpenProduct())
        return;
    Button23Click();
    // The flag is set whatever Button23Click returned, so the LeavePage that follows does not save
    // a second time.
    savedOnLeaving_ = true;
}

void TProductInformation::LeavePage() {
    // Storing always happens, modified or not, before the other pages read the record.
    StoreEditor();  // the other pages read the product from the session
    const bool saved = savedOnLeaving_;
    savedOnLeaving_ = false;
    // A save runs only when no SaveOnLeaving came first and the product is modified and open; the
    // flag is used once and cleared.
    if (!saved && session_.ProductModified && session_.HasOpenProduct())
        Button23Click();
}

void TProductInformation::ShowFirstPages() {
    PageControl2->setCurrentIndex(0);
    // PageControl3 must already exist, since it is not checked here.
    PageControl3->setCurrentIndex(0);
}

void TProductInformation::SetFileDialog(IFileDialog* dialog) {
    // A null dialog brings back the editor's own; the editor does not take ownership of one passed
    // in.
    fileDialog_ = dialog ? dialog : ownDialog_.get();
}

void TProductInformation::BitBtn3Click(QWidget* page) {
    // A page that is not one of the tabs gives -1, and the button does nothing.
    const int index = PageControl2->indexOf(page);
    if (index < 0)
        return;
    // From the last inner page the button moves on to the next main page, when a handler is set.
    if (index == kBackLinkPage) {
        if (NextMainPage)
            NextMainPage();
        return;
    }
    std::vector<bool> visible;
    for (int i = 0; i < PageControl2->count(); ++i)
        visible.push_back(PageControl2->isTabVisible(i));
    // NextVisiblePage picks from the tabs' visibility flags; a negative result leaves the current
    // page in front.
    const int next = NextVisiblePage(index, visible);
    if (next >= 0)
        PageControl2->setCurrentIndex(next);
}

void TProductInformation::CompactLayout() {
    // The changes below are done only once; a second call returns at once.
    if (compact_)
        return;
    compact_ = true;
    const CompactEditorFigures& f = kCompactEditor;
    osList_->setFixedHeight(f.OsListHeight);
    languageList_->setFixedHeight(f.LanguageListHeight);
    // The lists no longer take the column's spare height: it goes below them.
    if (programLists_) {
        auto* filler = new QWidget;
        filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        programLists_->addRow(filler);
    }
    for (const MemoBinding& b : memos_)
        b.Memo->setFixedHeight(f.AdditionalMemoHeight);
    // The English panel and every language tab get the same compact heights.
    std::vector<TDescriptionPanel*> panels{English};
    panels.insert(panels.end(), DescriptionTabs.begin(), DescriptionTabs.end());
    for (TDescriptionPanel* panel : panels)
        panel->Compact(f.Desc250Height, f.Desc450Height, f.Desc2000Height);
    // The author's three fields stand with the contact's, without their group's frame.
    if (authorGroup_ && contactForm_) {
        auto* form = qobject_cast<QFormLayout*>(authorGroup_->layout());
        auto* heading = new QLabel("Author Information");
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // The bold heading goes into the row after the author group's row, and each moved row goes
        // after the previous one, keeping their order.
        int at = 0;
        QFormLayout::ItemRole role;
        contactForm_->getWidgetPosition(authorGroup_, &at, &role);
        contactForm_->insertRow(++at, heading);
        while (form && form->rowCount() > 0) {
            // takeRow leaves the widgets alive and hands over the layout items, which are deleted
            // here; insertRow gives the label and field to the contact form.
            const QFormLayout::TakeRowResult row = form->takeRow(0);
            QWidget* label = row.labelItem ? row.labelItem->widget() : nullptr;
            QWidget* field = row.fieldItem ? row.fieldItem->widget() : nullptr;
            delete row.labelItem;
            delete row.fieldItem;
            if (label && field)
                contactForm_->insertRow(++at, label, field);
        }
        // The group is hidden once its rows have been moved into the contact form.
        authorGroup_->hide();
    }
}

}  // namespace product::ui
