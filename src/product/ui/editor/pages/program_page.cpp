/*
 * Builds the "Program" inner page and handles its language, size and correction buttons. Each
 * field is made through the Text, List or Check helpers, which bind the control to a ProductRecord
 * member so that LoadEditor and StoreEditor move its value between the control and
 * session_.Editor. The operating-system and language check lists are not bound that way:
 * LoadEditor fills them with FillCheckList and StoreEditor reads them with TickedEntries.
 * Button10Click grows the session's language list, Button11Click writes the size fields from a
 * chosen file, and CorrectSizes completes the size fields from each other through the session
 * record.
 */
#include "product/ui/editor/product_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/files/file_helpers.h"
#include "platform/text/ascii_case.h"
#include "product/description_languages.h"
#include "product/file_sizes.h"
#include "product/product_lists.h"
#include "product/product_session.h"
#include "product/ui/dialogs/ask.h"
#include "product/ui/dialogs/file_dialog.h"
#include "product/ui/dialogs/product_dialogs.h"
#include "product/ui/editor/pages/editor_widgets.h"

namespace product::ui {

using namespace editor_widgets;

QWidget* TProductInformation::ProgramPage() {
    auto* inner = new QWidget;
    auto* columns = new QHBoxLayout(inner);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // The right column is kept so that CompactLayout can add a filler row below the two lists.
    programLists_ = right;
    using R = ProductRecord;
    Text(left, "Program Name:", "Program_Name", &R::Program_Name);
    Text(left, "Version:", "Program_Version", &R::Program_Version);
    left->addRow("Type:", List("Program_Type", &R::Program_Type, ProgramTypes()));
    left->addRow("Release Status:",
                 List("Program_Release_Status", &R::Program_Release_Status, ReleaseStatuses()));
    left->addRow("Install Support:",
                 List("Program_Install_Support", &R::Program_Install_Support, InstallSupports()));
    // One year list serves both the release year and the expiry year combos.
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
    // A null form means the edit is not given a form row of its own; it is still bound and
    // watched, and is placed in the horizontal row here.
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
    // The button only fills the three size fields below from a file the user picks.
    connect(calculate, &QPushButton::clicked, this, &TProductInformation::Button11Click);
    left->addRow(calculate);

    // These two lists have no binding entry; the record's Program_OS_Support and Program_Language
    // reach them only through FillCheckList and TickedEntries.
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
    // The lists are watched as whole fields under their tags, so a tick on any entry runs
    // Edit1Change on the list, not on the entry.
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

void TProductInformation::Button10Click() {
    std::string language;
    if (!dialogs_.LanguageName(language))
        return;
    // "ENGLISH" in any letter case is refused whether or not the list shows it; other names are
    // compared to each entry without regard to case, so "german" is refused when "German" is
    // listed.
    bool known = platform::EqualsNoCase(language, "ENGLISH");
    for (int i = 0; i < languageList_->count() && !known; ++i)
        known = platform::EqualsNoCase(languageList_->item(i)->text().toStdString(), language);
    if (known) {
        ask_.Information(language + " language already is in the list.");
        return;
    }
    // Names holding < or > are refused with their own message, before anything is stored.
    if (language.find_first_of("<>") != std::string::npos) {
        ask_.Information(kListLanguageTagMarks);
        return;
    }
    // The ticks set so far are stored first, because the refill below ticks entries from
    // Program_Language, and ticks not yet stored would be lost.
    StoreEditor();
    session_.Editor.LanguageList.push_back(language);
    // While filling_ is set, Modified returns at once, so the item signals of the refill do not
    // mark the product; the single Modified call below does.
    filling_ = true;
    FillCheckList(languageList_, session_.Editor.LanguageList, session_.Editor.Program_Language);
    filling_ = false;
    Modified();
}

void TProductInformation::Button11Click() {
    const std::optional<std::string> path =
        fileDialog_->OpenFile("Select file", DialogFilter(kAllFilesFilter), "");
    if (!path)
        return;
    // A negative size means the file could not be measured, and the fields keep their texts.
    const std::int64_t size = platform::GetFileSize(*path);
    if (size < 0)
        return;  // gone before it could be measured
    // FileSizeFields turns the one byte count into the texts of all three fields.
    const SizeFields fields = FileSizeFields(size);
    const std::pair<const char*, const std::string*> sizes[] = {{"File_Size_Bytes", &fields.Bytes},
                                                                {"File_Size_K", &fields.K},
                                                                {"File_Size_MB", &fields.MB}};
    for (const auto& [tag, text] : sizes) {
        // Only the controls are written; the record gets the new sizes at the next StoreEditor. A
        // tag whose widget is not a line edit is skipped.
        if (auto* edit = qobject_cast<QLineEdit*>(FieldWidget({tag, -1})))
            edit->setText(Q(*text));
    }
}

void TProductInformation::CorrectSizes() {
    // Storing first lets product::CorrectSizes work on what the user typed, not on the last loaded
    // record.
    StoreEditor();
    product::CorrectSizes(session_.Editor);
    const ProductRecord& e = session_.Editor;
    // Unlike Button11Click, the texts come back from the corrected record, so record and controls
    // agree afterwards.
    const std::pair<const char*, const std::string*> sizes[] = {
        {"File_Size_Bytes", &e.File_Size_Bytes},
        {"File_Size_K", &e.File_Size_K},
        {"File_Size_MB", &e.File_Size_MB}};
    for (const auto& [tag, text] : sizes) {
        if (auto* edit = qobject_cast<QLineEdit*>(FieldWidget({tag, -1})))
            edit->setText(Q(*text));
    }
}

}  // namespace product::ui
