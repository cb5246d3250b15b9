#include "product/ui/editor/product_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>
#include <limits>

#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"
#include "platform/states.h"
#include "platform/text/ascii_case.h"
#include "product/description_languages.h"
#include "product/editor/editor_layout.h"
#include "product/file_sizes.h"
#include "product/product_lists.h"
#include "product/product_session.h"
#include "product/ui/dialogs/ask.h"
#include "product/ui/dialogs/file_dialog.h"
#include "product/ui/dialogs/product_dialogs.h"
#include "product/ui/editor/description_panel.h"
#include "product/ui/editor/field_flashing.h"
#include "product/ui/editor/rate_box.h"
#include "product/ui/editor/side_site_models.h"
#include "sitedb/ui/site_icons.h"

namespace product::ui {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Single-line fields hold whatever the product files hold; only typing limits may apply.
constexpr int kNoLengthLimit = std::numeric_limits<int>::max();

QStringList QList(const std::vector<std::string>& entries) {
    QStringList list;
    for (const std::string& entry : entries)
        list.push_back(Q(entry));
    return list;
}

// A page that scrolls when the window is small.
QWidget* Scrolled(QWidget* inner) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(inner);
    return area;
}

void FillCheckList(QListWidget* list, const std::vector<std::string>& entries,
                   const std::vector<std::string>& ticked) {
    list->clear();
    for (const std::string& entry : entries) {
        auto* item = new QListWidgetItem(Q(entry), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(IsTicked(ticked, entry) ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<std::string> TickedEntries(const QListWidget* list) {
    std::vector<std::string> ticked;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            ticked.push_back(list->item(i)->text().toStdString());
    }
    return ticked;
}

// A radio button whose caption wraps to the page's width; a click on the caption picks it.
class OptionCaption : public QLabel {
  public:
    OptionCaption(const QString& text, QRadioButton* option) : QLabel(text), option_(option) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        option->setAccessibleName(text);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            option_->click();
        QLabel::mouseReleaseEvent(event);
    }

  private:
    QRadioButton* option_;
};

QHBoxLayout* WrappedOption(QRadioButton* option, const char* caption) {
    auto* row = new QHBoxLayout;
    row->addWidget(option, 0, Qt::AlignTop);
    row->addWidget(new OptionCaption(caption, option), 1);
    return row;
}

constexpr const char* kTagMarksNotSaved =
    "The product cannot be saved while a field holds the characters < or >. The fields are "
    "marked.";

constexpr int kAffiliatesPage = 5;
constexpr int kBackLinkPage = 7;

const char* const kAffiliateNote =
    "To submit to the sites listed below you have to be registered at one of the following "
    "services as vendor and to offer Affiliate Program: RegNow, RegSoft, ShareIt! or "
    "eSellerate.";
const char* const kBackLinkNote =
    "The sites listed below ask for a link back to them. Place a link to each of them on your "
    "links page (Links Page URL). The HTML code for each site is shown below.";

const char* const kPageCaptions[] = {
    "Program",      "Additional", "Descriptions",      "Author and Company",
    "URL and File", "Affiliates", "Registration code", "Back link"};

}  // namespace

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
    connect(Button23, &QPushButton::clicked, this, [this] { Button23Click(); });
    // Another inner page in front: a modified product is saved.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        if (session_.ProductModified && session_.HasOpenProduct())
            Button23Click();
        if (index == kAffiliatesPage)
            TabSheet19Show();
        if (index == kBackLinkPage)
            TabSheet21Show();
    });
    LoadEditor();
}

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
    edit->setMaxLength(kNoLengthLimit);
    if (form)
        form->addRow(caption, edit);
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
    form->addRow(caption, memo);
    memos_.push_back({memo, member});
    Watch(memo, tag);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { Edit1Change(memo); });
    return memo;
}

TRateBox* TProductInformation::Rate(QFormLayout* form, const char* tag,
                                    std::string ProductRecord::*member) {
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

QWidget* TProductInformation::ProgramPage() {
    auto* inner = new QWidget;
    auto* columns = new QHBoxLayout(inner);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    programLists_ = right;
    using R = ProductRecord;
    Text(left, "Program Name:", "Program_Name", &R::Program_Name);
    Text(left, "Version:", "Program_Version", &R::Program_Version);
    left->addRow("Type:", List("Program_Type", &R::Program_Type, ProgramTypes()));
    left->addRow("Release Status:",
                 List("Program_Release_Status", &R::Program_Release_Status, ReleaseStatuses()));
    left->addRow("Install Support:",
                 List("Program_Install_Support", &R::Program_Install_Support, InstallSupports()));
    const std::vector<std::string> years = YearEntries(QDate::currentDate().year());
    auto* release = new QHBoxLayout;
    release->addWidget(List("Program_Release_Day", &R::Program_Release_Day, DayEntries()));
    release->addWidget(List("Program_Release_Month", &R::Program_Release_Month, MonthEntries()));
    release->addWidget(List("Program_Release_Year", &R::Program_Release_Year, years));
    left->addRow("Release Date:", release);
    Text(left, "Price (US$):", "Program_Cost_Dollars", &R::Program_Cost_Dollars);
    Text(left, "Price (other):", "Program_Cost_Other", &R::Program_Cost_Other);
    left->addRow("Currency:",
                 List("Program_Cost_Other_Code", &R::Program_Cost_Other_Code, CurrencyCodes()));
    left->addRow(Check("Has_Expire_Info", "Program has expire info", &R::Has_Expire_Info));
    auto* expires = new QHBoxLayout;
    expires->addWidget(Text(nullptr, "", "Expire_Count", &R::Expire_Count));
    expires->addWidget(List("Expire_Based_On", &R::Expire_Based_On, ExpireBasedOnEntries()));
    left->addRow("Expires After:", expires);
    auto* expireOn = new QHBoxLayout;
    expireOn->addWidget(List("Expire_Day", &R::Expire_Day, DayEntries()));
    expireOn->addWidget(List("Expire_Month", &R::Expire_Month, MonthEntries()));
    expireOn->addWidget(List("Expire_Year", &R::Expire_Year, years));
    left->addRow("Expires On:", expireOn);
    Text(left, "Other Expire Info:", "Expire_Other_Info", &R::Expire_Other_Info);
    left->addRow(Check("Includes_JAVA_VM", "Includes Java VM", &R::Includes_JAVA_VM));
    left->addRow(Check("Includes_VB_Runtime", "Includes VB Runtime", &R::Includes_VB_Runtime));
    left->addRow(Check("Includes_DirectX", "Includes DirectX", &R::Includes_DirectX));
    Text(left, "Generic Filename:", "Filename_Generic", &R::Filename_Generic);
    Text(left, "Long Filename:", "Filename_Long", &R::Filename_Long);
    Text(left, "Versioned Filename:", "Filename_Versioned", &R::Filename_Versioned);
    Text(left, "Previous Filename:", "Filename_Previous", &R::Filename_Previous);
    Text(left, "Size in Bytes:", "File_Size_Bytes", &R::File_Size_Bytes);
    Text(left, "Size in KB:", "File_Size_K", &R::File_Size_K);
    Text(left, "Size in MB:", "File_Size_MB", &R::File_Size_MB);
    auto* calculate = new QPushButton("Let Tarvolen &calculate");
    calculate->setObjectName("Button11");
    connect(calculate, &QPushButton::clicked, this, &TProductInformation::Button11Click);
    left->addRow(calculate);

    osList_ = new QListWidget;
    osList_->setObjectName("Program_OS_Support");
    right->addRow(new QLabel("Supported Operating Systems"));
    right->addRow(osList_);
    languageList_ = new QListWidget;
    languageList_->setObjectName("Program_Language");
    right->addRow(new QLabel("Supported Languages"));
    right->addRow(languageList_);
    auto* addLanguage = new QPushButton("Add New &Language");
    addLanguage->setObjectName("Button10");
    connect(addLanguage, &QPushButton::clicked, this, &TProductInformation::Button10Click);
    right->addRow(addLanguage);
    Watch(osList_, "Program_OS_Support");
    Watch(languageList_, "Program_Language");
    for (QListWidget* list : {osList_, languageList_}) {
        connect(list, &QListWidget::itemChanged, this, [this, list] { Edit1Change(list); });
    }
    Text(right, "System Requirements:", "Program_System_Requirements",
         &R::Program_System_Requirements);
    Text(right, "Limitations of demo:", "Program_Limitations", &R::Program_Limitations);
    return Scrolled(inner);
}

QWidget* TProductInformation::AdditionalPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    using R = ProductRecord;
    Memo(form, "Recent Changes:", "Program_Change_Info", &R::Program_Change_Info);
    Memo(form, "Awards:", "Program_Awards", &R::Program_Awards);
    Memo(form, "Distribution Agreements:", "Distribution_Permissions",
         &R::Distribution_Permissions);
    Memo(form, "License Agreement:", "EULA", &R::EULA);
    return page;
}

QWidget* TProductInformation::DescriptionsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    PageControl3 = new QTabWidget(page);
    PageControl3->setObjectName("PageControl3");
    English = new TDescriptionPanel(true);
    English->setObjectName("English");
    PageControl3->addTab(English, "English");
    WireDescriptionPanel(English);
    layout->addWidget(PageControl3);
    return page;
}

QWidget* TProductInformation::AuthorPage() {
    auto* inner = new QWidget;
    auto* columns = new QHBoxLayout(inner);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    using R = ProductRecord;
    Text(left, "Contact First Name:", "Contact_First_Name", &R::Contact_First_Name);
    Text(left, "Contact Last Name:", "Contact_Last_Name", &R::Contact_Last_Name);
    Text(left, "Contact E-Mail:", "Contact_Email", &R::Contact_Email);
    auto* author = new QGroupBox("Author Information");
    auto* authorForm = new QFormLayout(author);
    Text(authorForm, "First Name:", "Author_First_Name", &R::Author_First_Name);
    Text(authorForm, "Last Name:", "Author_Last_Name", &R::Author_Last_Name);
    Text(authorForm, "E-Mail:", "Author_Email", &R::Author_Email);
    left->addRow(author);
    authorGroup_ = author;
    left->addRow(Check("ASP_Member", "ASP Member", &R::ASP_Member));
    Text(left, "ASP Member ID:", "ASP_Member_Number", &R::ASP_Member_Number);
    left->addRow(Check("TPA_Member", "TPA Member", &R::TPA_Member));
    Text(left, "TPA Member ID:", "TPA_Member_ID", &R::TPA_Member_ID);
    contactForm_ = left;
    Text(right, "Company Name:", "Company_Name", &R::Company_Name);
    Text(right, "Address1:", "Address_1", &R::Address_1);
    Text(right, "Address2:", "Address_2", &R::Address_2);
    Text(right, "City/Town:", "City_Town", &R::City_Town);
    state_ = new QComboBox;
    state_->setObjectName("State_Province");
    state_->setEditable(true);
    state_->setInsertPolicy(QComboBox::NoInsert);
    state_->lineEdit()->setMaxLength(kNoLengthLimit);
    state_->addItems(QList(UsStateNames()));
    Watch(state_, "State_Province");
    connect(state_, &QComboBox::editTextChanged, this, [this] { Edit1Change(state_); });
    right->addRow("State/Province:", state_);
    Text(right, "Zip/Postal Code:", "Zip_Postal_Code", &R::Zip_Postal_Code);
    Text(right, "Country:", "Country", &R::Country);
    Text(right, "Company URL:", "Company_WebSite_URL", &R::Company_WebSite_URL);
    Text(right, "General E-mail:", "General_Email", &R::General_Email);
    Text(right, "Support E-Mail:", "Support_Email", &R::Support_Email);
    Text(right, "Sales E-Mail:", "Sales_Email", &R::Sales_Email);
    Text(right, "General Phone:", "General_Phone", &R::General_Phone);
    Text(right, "Support Phone:", "Support_Phone", &R::Support_Phone);
    Text(right, "Sales Phone:", "Sales_Phone", &R::Sales_Phone);
    Text(right, "Fax Phone:", "Fax_Phone", &R::Fax_Phone);
    return Scrolled(inner);
}

QWidget* TProductInformation::UrlPage() {
    auto* inner = new QWidget;
    auto* form = new QFormLayout(inner);
    using R = ProductRecord;
    Text(form, "Application Info URL:", "Application_Info_URL", &R::Application_Info_URL);
    Text(form, "Program Icon URL:", "Application_Icon_URL", &R::Application_Icon_URL);
    Text(form, "Screenshot URL:", "Application_Screenshot_URL", &R::Application_Screenshot_URL);
    Text(form, "Order Page URL:", "Application_Order_URL", &R::Application_Order_URL);
    Text(form, "PAD XML file URL:", "Application_XML_File_URL", &R::Application_XML_File_URL);
    Text(form, "Screenshot(100x100) URL:", "Application_Small_Screenshot_URL",
         &R::Application_Small_Screenshot_URL);
    Text(form, "Primary Download URL:", "Primary_Download_URL", &R::Primary_Download_URL);
    Text(form, "Secondary Download URL:", "Secondary_Download_URL", &R::Secondary_Download_URL);
    Text(form, "Additional Download URL1:", "Additional_Download_URL_1",
         &R::Additional_Download_URL_1);
    Text(form, "Additional Download URL2:", "Additional_Download_URL_2",
         &R::Additional_Download_URL_2);
    struct Picker {
        const char* Caption;
        const char* Tag;
        std::string R::*Member;
    };
    const Picker pickers[] = {
        {"Upload file location:", "Upload_File_Location", &R::Upload_File_Location},
        {"Upload icon location:", "Upload_Icon_Location", &R::Upload_Icon_Location},
        {"Upload screenshot location:", "Upload_Screenshot_Location",
         &R::Upload_Screenshot_Location},
        {"PAD file location:", "Upload_PAD_Location", &R::Upload_PAD_Location},
    };
    for (const Picker& picker : pickers) {
        auto* row = new QHBoxLayout;
        row->addWidget(Text(nullptr, "", picker.Tag, picker.Member));
        auto* browse = new QPushButton("...");
        browse->setObjectName(FindPicker(picker.Tag)->Button);
        const char* tag = picker.Tag;
        connect(browse, &QPushButton::clicked, this, [this, tag] { PickFile(tag); });
        row->addWidget(browse);
        form->addRow(picker.Caption, row);
    }
    return Scrolled(inner);
}

QWidget* TProductInformation::AffiliatesPage() {
    auto* inner = new QWidget;
    auto* columns = new QHBoxLayout(inner);
    auto* form = new QFormLayout;
    auto* sites = new QVBoxLayout;
    columns->addLayout(form, 1);
    columns->addLayout(sites, 1);
    using R = ProductRecord;
    Text(form, "RegNow Product ID:", "RegNowAff", &R::RegNowAff);
    Rate(form, "RegNowCommission", &R::RegNowCommission);
    Text(form, "RegSoft Product ID:", "RegSoftAff", &R::RegSoftAff);
    Rate(form, "RegSoftCommission", &R::RegSoftCommission);
    Text(form, "ShareIt! Product ID:", "ShareItAff", &R::ShareItAff);
    Text(form, "ShareIt! Company ID:", "ShareItCompanyAff", &R::ShareItCompanyAff);
    Rate(form, "ShareItCommission", &R::ShareItCommission);
    Text(form, "eSellerate Product ID:", "ESellerateAff", &R::ESellerateAff);
    Text(form, "eSellerate Company ID:", "ESellerateCompanyAff", &R::ESellerateCompanyAff);
    Rate(form, "ESellerateCommission", &R::ESellerateCommission);

    const std::pair<const char*, const char*> boxes[] = {
        {"CheckBox1", "RegNow Affiliate Support"},
        {"CheckBox2", "RegSoft Affiliate Support"},
        {"CheckBox9", "ShareIt! Affiliate Support"},
        {"CheckBox10", "eSellerate Affiliate Support"},
    };
    auto* support = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(boxes[i].second);
        box->setObjectName(boxes[i].first);
        const auto reseller = static_cast<Reseller>(i);
        // The boxes only show what the IDs say.
        connect(box, &QCheckBox::clicked, this, [this, reseller] {
            UpdateAffiliateBox(reseller);
            TabSheet19Show();
        });
        affiliateBoxes_.push_back(box);
        support->addWidget(box);
    }
    sites->addLayout(support);
    auto* note = new QLabel(kAffiliateNote);
    note->setObjectName("AffiliateNote");
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    sites->addWidget(note);
    AffSites = new QTreeView;
    AffSites->setObjectName("AffSites");
    AffSites->setRootIsDecorated(false);
    AffSites->setUniformRowHeights(true);
    affSites_ = new AffiliateSitesModel(AffSites);
    QFont bold = AffSites->font();
    bold.setBold(true);
    affSites_->SetBoldFont(bold);
    AffSites->setModel(affSites_);
    AffSites->setMinimumHeight(120);
    sites->addWidget(new QLabel("Affiliate sites:"));
    sites->addWidget(AffSites, 1);
    return Scrolled(inner);
}

QWidget* TProductInformation::RegistrationPage() {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    using R = ProductRecord;
    static const char* const kOptions[] = {
        "Registration code does not depend on Regsitration name.",
        "Registration code is generated for each name individually.",
        "Product registration requires more than 1 code or other complicated method is used. "
        "Describe it below and enter codes in one line."};
    auto* single = new QFormLayout;
    auto* personal = new QFormLayout;
    auto* complex = new QFormLayout;
    QFormLayout* forms[] = {single, personal, complex};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton;
        option->setObjectName(QString("Code_Type_") + Q(CodeTypes()[static_cast<std::size_t>(i)]));
        connect(option, &QRadioButton::toggled, this, &TProductInformation::Modified);
        codeTypes_.push_back(option);
        layout->addLayout(WrappedOption(option, kOptions[i]));
        layout->addLayout(forms[i]);
    }
    Text(single, "Registration Code:", "Single_Registration_Code", &R::Single_Registration_Code);
    Text(personal, "Registration Name:", "Registration_Name", &R::Registration_Name);
    Text(personal, "Registration Code:", "Registration_Code", &R::Registration_Code);
    Text(complex, "Description:", "Complex_Code", &R::Complex_Code);
    auto* reviews = new QFormLayout;
    reviews->addRow(new QLabel("Winpicks Review"));
    Text(reviews, "Registration Code:", "WinPicks_Code", &R::WinPicks_Code);
    reviews->addRow(new QLabel("fdepot"));
    Text(reviews, "Registration Code:", "FDepot_Code", &R::FDepot_Code);
    layout->addLayout(reviews);
    layout->addStretch();
    return Scrolled(inner);
}

QWidget* TProductInformation::BackLinkPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    Text(form, "Links Page URL:", "Links_Page", &ProductRecord::Links_Page);
    layout->addLayout(form);
    auto* note = new QLabel(kBackLinkNote);
    note->setObjectName("BackLinkNote");
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    layout->addWidget(note);
    auto* lists = new QHBoxLayout;
    ListBox1 = new QListView;
    ListBox1->setObjectName("ListBox1");
    ListBox1->setMaximumWidth(220);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    backLinkSites_ = new BackLinkSitesModel(ListBox1);
    ListBox1->setModel(backLinkSites_);
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TProductInformation::ListBox1Click);
    BackLinkMemo = new QPlainTextEdit;
    BackLinkMemo->setObjectName("BackLinkMemo");
    BackLinkMemo->setReadOnly(true);
    lists->addWidget(ListBox1);
    lists->addWidget(BackLinkMemo, 1);
    layout->addLayout(lists, 1);
    return page;
}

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

void TProductInformation::WireDescriptionPanel(TDescriptionPanel* panel) {
    connect(panel, &TDescriptionPanel::Changed, this, &TProductInformation::Modified);
    const std::pair<QLineEdit*, const char*> lines[] = {{panel->Keywords, "Keywords"},
                                                        {panel->Desc45, "Char_Desc_45"},
                                                        {panel->Desc80, "Char_Desc_80"}};
    for (auto [edit, tag] : lines) {
        Watch(edit, tag, panel);
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit1Change(edit); });
    }
    const std::pair<QPlainTextEdit*, const char*> memos[] = {{panel->Desc250, "Char_Desc_250"},
                                                             {panel->Desc450, "Char_Desc_450"},
                                                             {panel->Desc2000, "Char_Desc_2000"}};
    for (auto [memo, tag] : memos) {
        Watch(memo, tag, panel);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { Edit1Change(memo); });
    }
    connect(panel, &TDescriptionPanel::AddLanguage, this, &TProductInformation::Button12Click);
    connect(panel, &TDescriptionPanel::DeleteLanguage, this, &TProductInformation::Button22Click);
}

void TProductInformation::LoadCountryAndState() {
    const ProductRecord& e = session_.Editor;
    for (const TextBinding& b : texts_) {
        if (b.Member == &ProductRecord::Country)
            b.Edit->setText(Q(e.Country));
    }
    const int picked =
        e.State_Province_Selected.empty() ? -1 : state_->findText(Q(e.State_Province_Selected));
    state_->setCurrentIndex(picked);
    state_->setEditText(Q(e.State_Province));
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
    FillCheckList(osList_, OperatingSystems(), e.Program_OS_Support);
    FillCheckList(languageList_, e.LanguageList, e.Program_Language);
    LoadCountryAndState();
    for (std::size_t i = 0; i < codeTypes_.size(); ++i) {
        codeTypes_[i]->setChecked(CodeTypes()[i] == e.Code_Type);
    }
    English->SetTexts(e.English);
    ClearTabs();
    for (const DescriptionTab& tab : e.DescriptionTabs) {
        CreateTab(tab.Language);
        DescriptionTabs.back()->SetTexts(tab);
    }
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
    e.State_Province = state_->currentText().toStdString();
    const int picked = state_->currentIndex();
    e.State_Province_Selected = picked >= 0 && state_->itemText(picked) == state_->currentText()
                                    ? e.State_Province
                                    : std::string();
    for (std::size_t i = 0; i < codeTypes_.size(); ++i) {
        if (codeTypes_[i]->isChecked())
            e.Code_Type = CodeTypes()[i];
    }
    English->GetTexts(e.English);
    e.DescriptionTabs.clear();
    for (std::size_t i = 0; i < DescriptionTabs.size(); ++i) {
        DescriptionTab tab;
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
        result = session_.Button23Click();
    } catch (const platform::IoError& error) {
        ask_.Error(error.what());
        return false;
    }
    if (result.Outcome != SaveOutcome::Saved) {
        ask_.Information(result.Message);
        return false;
    }
    filling_ = true;
    LoadCountryAndState();  // saving puts country and state in their usual form
    filling_ = false;
    if (result.Renamed && OnRenamed)
        OnRenamed(session_.CurrentProduct);
    return true;
}

void TProductInformation::SaveOnLeaving() {
    StoreEditor();
    // An editor that holds no product of the catalogue has nothing to save.
    if (!session_.HasOpenProduct())
        return;
    Button23Click();
    savedOnLeaving_ = true;
}

void TProductInformation::LeavePage() {
    StoreEditor();  // the other pages read the product from the session
    const bool saved = savedOnLeaving_;
    savedOnLeaving_ = false;
    if (!saved && session_.ProductModified && session_.HasOpenProduct())
        Button23Click();
}

void TProductInformation::ShowFirstPages() {
    PageControl2->setCurrentIndex(0);
    PageControl3->setCurrentIndex(0);
}

void TProductInformation::CreateTab(const std::string& language) {
    auto* panel = new TDescriptionPanel(false);
    panel->setObjectName(Q(language));
    DescriptionTabs.push_back(panel);
    PageControl3->addTab(panel, Q(language));
    WireDescriptionPanel(panel);
    if (compact_) {
        panel->Compact(kCompactEditor.Desc250Height, kCompactEditor.Desc450Height,
                       kCompactEditor.Desc2000Height);
    }
    PageControl3->setCurrentWidget(panel);
}

void TProductInformation::ClearTabs() {
    while (!DescriptionTabs.empty()) {
        TDescriptionPanel* panel = DescriptionTabs.back();
        PageControl3->removeTab(PageControl3->indexOf(panel));
        DescriptionTabs.pop_back();
        std::erase_if(watched_, [panel](const Watched& w) { return w.Panel == panel; });
        delete panel;
    }
}

void TProductInformation::Button12Click() {
    std::string language;
    if (!dialogs_.LanguageName(language))
        return;
    StoreEditor();
    const AddLanguageResult result = AddLanguage(session_.Editor, language);
    if (result.Outcome != AddLanguageOutcome::Added) {
        ask_.Information(result.Message);
        return;
    }
    CreateTab(language);
    Modified();
}

void TProductInformation::Button22Click() {
    const int front = PageControl3->currentIndex();
    if (front <= 0) {
        ask_.Information(kEnglishCannotBeDeleted);
        return;
    }
    if (!ask_.YesNo(kConfirmDeleteLanguage))
        return;
    const std::size_t index = static_cast<std::size_t>(front - 1);
    if (index >= DescriptionTabs.size())
        return;
    StoreEditor();
    DeleteTab(session_.Editor, index);
    // The tabs after it move up one place; the one in front goes with its texts.
    TDescriptionPanel* panel = DescriptionTabs[index];
    DescriptionTabs.erase(DescriptionTabs.begin() + static_cast<std::ptrdiff_t>(index));
    for (const Watched& w : watched_) {
        if (w.Panel == panel)
            Flashing->DeleteFlashingField(w.Widget);
    }
    std::erase_if(watched_, [panel](const Watched& w) { return w.Panel == panel; });
    PageControl3->removeTab(front);
    panel->setParent(nullptr);  // its own button is still sending
    panel->deleteLater();
    PageControl3->setCurrentIndex(std::min(front, PageControl3->count() - 1));
    Modified();
}

void TProductInformation::Watch(QWidget* widget, const std::string& tag, TDescriptionPanel* panel) {
    watched_.push_back({widget, tag, panel});
    widget->installEventFilter(this);
}

const TProductInformation::Watched* TProductInformation::Find(const QWidget* widget) const {
    for (const Watched& w : watched_) {
        if (w.Widget == widget)
            return &w;
    }
    return nullptr;
}

FieldRef TProductInformation::RefOf(const Watched& watched) const {
    int tab = -1;
    if (watched.Panel && watched.Panel != English) {
        auto it = std::find(DescriptionTabs.begin(), DescriptionTabs.end(), watched.Panel);
        tab = static_cast<int>(it - DescriptionTabs.begin());
    }
    return {watched.Tag, tab};
}

QWidget* TProductInformation::FieldWidget(const FieldRef& field) const {
    for (const Watched& w : watched_) {
        if (w.Widget && w.Tag == field.Tag && RefOf(w) == field)
            return w.Widget;
    }
    return nullptr;
}

bool TProductInformation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget == state_)
            ComboBox14Exit();
        else if (widget && Find(widget))
            Edit1Exit(widget);
    }
    return QWidget::eventFilter(watched, event);
}

CheckContext TProductInformation::Context() const {
    CheckContext context;
    context.OperatorMode = OperatorMode;
    context.OtherText = OtherText;
    return context;
}

void TProductInformation::ShowValue(QWidget* widget, const FieldRef& field) {
    const std::string* text = TextField(session_.Editor, field);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!text || !edit)
        return;
    const bool filling = filling_;
    filling_ = true;
    edit->setText(Q(*text));
    filling_ = filling;
}

void TProductInformation::Apply(QWidget* widget, const FieldCheck& check, bool recording) {
    if (check.Passed()) {
        Flashing->DeleteFlashingField(widget);
        return;
    }
    if (recording && Flashing->CheckIfExists(widget))
        Flashing->AddFlashingField(widget);
    TFieldFlashing::SetErrorText(widget, Q(check.Message));
}

void TProductInformation::Edit1Change(QWidget* field) {
    if (filling_)
        return;
    const bool other =
        std::find(otherFields_.begin(), otherFields_.end(), field) != otherFields_.end();
    if (!other)
        Modified();  // the accounts save their own fields
    const Watched* watched = Find(field);
    if (!watched)
        return;
    const std::string tag = watched->Tag;
    if (tag == "Program_Version")
        session_.VersionChanged = true;
    if (const char* codeType = CodeTypeOfField(tag)) {
        for (std::size_t i = 0; i < codeTypes_.size(); ++i) {
            if (CodeTypes()[i] == codeType)
                codeTypes_[i]->setChecked(true);
        }
    }
    if (RefreshesAffiliateMarks(tag)) {
        if (const std::optional<Reseller> reseller = ResellerOfField(tag))
            UpdateAffiliateBox(*reseller);
        TabSheet19Show();
    }
    if (!TFieldFlashing::ErrorText(field).isEmpty())
        ExamineField(field, false);
}

void TProductInformation::Edit1Exit(QWidget* field) {
    ExamineField(field, true);
}

void TProductInformation::ExamineField(QWidget* field, bool recording) {
    const Watched* watched = Find(field);
    if (!watched)
        return;
    StoreEditor();
    const FieldRef ref = RefOf(*watched);
    const FieldCheck check = product::ExamineField(session_.Editor, ref, Context());
    if (check.Changed)
        ShowValue(field, ref);
    Apply(field, check, recording);
    if (const char* next = FollowUpField(ref.Tag)) {
        // The price in another currency brings its currency code along, as if edited.
        Modified();
        if (QWidget* other = FieldWidget({next, -1}))
            ExamineField(other, recording);
    }
}

bool TProductInformation::ExamineErrors(bool skipLocalFiles) {
    StoreEditor();
    Flashing->Forget();
    const ExamineResult result = product::ExamineErrors(session_.Editor, skipLocalFiles, Context());
    for (const FieldVisit& visit : result.Visits) {
        QWidget* widget = FieldWidget(visit.Field);
        if (!widget)
            continue;
        if (visit.Check.Changed)
            ShowValue(widget, visit.Field);
        Apply(widget, visit.Check, true);
    }
    if (result.Modified)
        Modified();
    return Flashing->Empty();
}

bool TProductInformation::CheckTagMarks() {
    const std::vector<FieldRef> fields = FieldsWithTagMarks(session_.Editor);
    for (const FieldRef& field : fields) {
        if (QWidget* widget = FieldWidget(field))
            Apply(widget, FieldCheck{kTagMarksMessage, false}, true);
    }
    return fields.empty();
}

void TProductInformation::Button10Click() {
    std::string language;
    if (!dialogs_.LanguageName(language))
        return;
    bool known = platform::EqualsNoCase(language, "ENGLISH");
    for (int i = 0; i < languageList_->count() && !known; ++i)
        known = platform::EqualsNoCase(languageList_->item(i)->text().toStdString(), language);
    if (known) {
        ask_.Information(language + " language already is in the list.");
        return;
    }
    if (language.find_first_of("<>") != std::string::npos) {
        ask_.Information(kListLanguageTagMarks);
        return;
    }
    StoreEditor();
    session_.Editor.LanguageList.push_back(language);
    filling_ = true;
    FillCheckList(languageList_, session_.Editor.LanguageList, session_.Editor.Program_Language);
    filling_ = false;
    Modified();
}

}  // namespace product::ui

namespace product::ui {

void TProductInformation::WatchOtherField(QWidget* field, const std::string& tag) {
    Watch(field, tag);
    otherFields_.push_back(field);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit1Change(edit); });
}

std::string TProductInformation::FieldText(const char* tag) const {
    const auto* edit = qobject_cast<const QLineEdit*>(FieldWidget({tag, -1}));
    return edit ? edit->text().toStdString() : std::string();
}

void TProductInformation::SetFileDialog(IFileDialog* dialog) {
    fileDialog_ = dialog ? dialog : ownDialog_.get();
}

void TProductInformation::Button11Click() {
    const std::optional<std::string> path =
        fileDialog_->OpenFile("Select file", DialogFilter(kAllFilesFilter), "");
    if (!path)
        return;
    const std::int64_t size = platform::GetFileSize(*path);
    if (size < 0)
        return;  // gone before it could be measured
    const SizeFields fields = FileSizeFields(size);
    const std::pair<const char*, const std::string*> sizes[] = {{"File_Size_Bytes", &fields.Bytes},
                                                                {"File_Size_K", &fields.K},
                                                                {"File_Size_MB", &fields.MB}};
    for (const auto& [tag, text] : sizes) {
        if (auto* edit = qobject_cast<QLineEdit*>(FieldWidget({tag, -1})))
            edit->setText(Q(*text));
    }
}

void TProductInformation::CorrectSizes() {
    StoreEditor();
    product::CorrectSizes(session_.Editor);
    const ProductRecord& e = session_.Editor;
    const std::pair<const char*, const std::string*> sizes[] = {
        {"File_Size_Bytes", &e.File_Size_Bytes},
        {"File_Size_K", &e.File_Size_K},
        {"File_Size_MB", &e.File_Size_MB}};
    for (const auto& [tag, text] : sizes) {
        if (auto* edit = qobject_cast<QLineEdit*>(FieldWidget({tag, -1})))
            edit->setText(Q(*text));
    }
}

void TProductInformation::PickFile(const char* field) {
    const FilePicker* picker = FindPicker(field);
    auto* edit = qobject_cast<QLineEdit*>(FieldWidget({field, -1}));
    if (!picker || !edit)
        return;
    const std::string folder = Pickers.Folder ? Pickers.Folder(picker->Folder) : std::string();
    const std::optional<std::string> path =
        fileDialog_->OpenFile(picker->Title, DialogFilter(picker->Filter), folder);
    if (!path)
        return;
    std::error_code ec;
    if (std::filesystem::exists(*path, ec))
        edit->setText(Q(*path));
    if (Pickers.Remember)
        Pickers.Remember(picker->Folder, RememberedFolder(*path));
}

void TProductInformation::SpeedButton21Click() {
    PickFile("Upload_File_Location");
}
void TProductInformation::SpeedButton22Click() {
    PickFile("Upload_PAD_Location");
}
void TProductInformation::SpeedButton23Click() {
    PickFile("Upload_Icon_Location");
}
void TProductInformation::SpeedButton31Click() {
    PickFile("Upload_Screenshot_Location");
}

AffiliateBoxes TProductInformation::BoxStates() const {
    ProductRecord ids;
    ids.RegNowAff = FieldText("RegNowAff");
    ids.RegSoftAff = FieldText("RegSoftAff");
    ids.ShareItAff = FieldText("ShareItAff");
    ids.ShareItCompanyAff = FieldText("ShareItCompanyAff");
    ids.ESellerateAff = FieldText("ESellerateAff");
    ids.ESellerateCompanyAff = FieldText("ESellerateCompanyAff");
    return AffiliateSupport(ids);
}

void TProductInformation::UpdateAffiliateBox(Reseller reseller) {
    const auto index = static_cast<std::size_t>(reseller);
    if (index < affiliateBoxes_.size())
        affiliateBoxes_[index]->setChecked(BoxStates().Ticked(reseller));
}

void TProductInformation::SetAffiliateSites(const std::vector<sitedb::AffSiteRow>& rows) {
    affSites_->SetRows(rows);
    FitAffiliateColumns(*AffSites, *affSites_);
    TabSheet19Show();
}

void TProductInformation::TabSheet19Show() {
    AffiliateBoxes boxes;
    if (affiliateBoxes_.size() == 4) {
        boxes.RegNow = affiliateBoxes_[0]->isChecked();
        boxes.RegSoft = affiliateBoxes_[1]->isChecked();
        boxes.ShareIt = affiliateBoxes_[2]->isChecked();
        boxes.ESellerate = affiliateBoxes_[3]->isChecked();
    }
    affSites_->SetBoxes(boxes);
}

int TProductInformation::BackLinkRow() const {
    const QModelIndex current = ListBox1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TProductInformation::SetBackLinkRow(int row) {
    ListBox1->setCurrentIndex(row < 0 ? QModelIndex() : backLinkSites_->index(row));
}

void TProductInformation::SetBackLinkSites(const std::vector<std::string>& sites) {
    const int before = BackLinkRow();
    const std::string selected =
        before >= 0 ? backLinkSites_->Sites()[static_cast<std::size_t>(before)] : std::string();
    const QSignalBlocker block(ListBox1->selectionModel());
    backLinkSites_->SetSites(sites);
    SetBackLinkRow(selected.empty() ? -1 : backLinkSites_->RowOf(selected));
    if (PageControl2->currentIndex() == kBackLinkPage)
        TabSheet21Show();
    else
        BackLinkMemo->clear();
}

void TProductInformation::TabSheet21Show() {
    if (BackLinkRow() < 0 && backLinkSites_->rowCount() > 0) {
        const QSignalBlocker block(ListBox1->selectionModel());
        SetBackLinkRow(0);
    }
    ListBox1Click();
}

void TProductInformation::ListBox1Click() {
    const auto codeOf = [this](const std::string& site) {
        return BackLinkCodeOf ? BackLinkCodeOf(site) : std::string();
    };
    BackLinkMemo->setPlainText(
        Q(product::BackLinkCode(backLinkSites_->Sites(), BackLinkRow(), codeOf)));
}

void TProductInformation::BitBtn3Click(QWidget* page) {
    const int index = PageControl2->indexOf(page);
    if (index < 0)
        return;
    if (index == kBackLinkPage) {
        if (NextMainPage)
            NextMainPage();
        return;
    }
    std::vector<bool> visible;
    for (int i = 0; i < PageControl2->count(); ++i)
        visible.push_back(PageControl2->isTabVisible(i));
    const int next = NextVisiblePage(index, visible);
    if (next >= 0)
        PageControl2->setCurrentIndex(next);
}

void TProductInformation::ComboBox14Exit() {
    const std::string text = state_->currentText().toStdString();
    const std::string state = platform::LookupState(text, session_.StatesFile());
    if (state != text)
        state_->setEditText(Q(state));
    Edit1Exit(state_);
}

void TProductInformation::CompactLayout() {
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
        int at = 0;
        QFormLayout::ItemRole role;
        contactForm_->getWidgetPosition(authorGroup_, &at, &role);
        contactForm_->insertRow(++at, heading);
        while (form && form->rowCount() > 0) {
            const QFormLayout::TakeRowResult row = form->takeRow(0);
            QWidget* label = row.labelItem ? row.labelItem->widget() : nullptr;
            QWidget* field = row.fieldItem ? row.fieldItem->widget() : nullptr;
            delete row.labelItem;
            delete row.fieldItem;
            if (label && field)
                contactForm_->insertRow(++at, label, field);
        }
        authorGroup_->hide();
    }
}

}  // namespace product::ui
