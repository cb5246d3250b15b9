/*
 * Builds the "URL and File" page: a column of URL fields bound to record members, then four
 * location fields, each with a "..." button that opens a file dialog. PickFile looks up the
 * field's picker settings with FindPicker, starts the dialog in the folder Pickers.Folder gives,
 * writes an existing chosen path into the field and passes the folder to Pickers.Remember. The
 * four SpeedButton handlers are fixed entry points that each call PickFile with one tag.
 */
#include "product/ui/editor/product_editor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "product/ui/dialogs/file_dialog.h"
#include "product/ui/editor/pages/editor_widgets.h"

namespace product::ui {

using namespace editor_widgets;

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
    // One entry per location field: its row caption, the tag that names both the field and its
    // picker settings, and the bound record member.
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
        // The edit goes into the row beside its button instead of getting its own form row.
        row->addWidget(Text(nullptr, "", picker.Tag, picker.Member));
        auto* browse = new QPushButton("...");
        // Every tag here must be known to FindPicker, since its button name is read from the
        // result directly.
        browse->setObjectName(FindPicker(picker.Tag)->Button);
        // The tag points at a string literal, so the copy captured by the lambda stays valid for
        // the widget's lifetime.
        const char* tag = picker.Tag;
        connect(browse, &QPushButton::clicked, this, [this, tag] { PickFile(tag); });
        row->addWidget(browse);
        form->addRow(picker.Caption, row);
    }
    return Scrolled(inner);
}

void TProductInformation::PickFile(const char* field) {
    const FilePicker* picker = FindPicker(field);
    auto* edit = qobject_cast<QLineEdit*>(FieldWidget({field, -1}));
    // Without picker settings or a line edit for the tag there is nothing to fill, and no dialog
    // is shown.
    if (!picker || !edit)
        return;
    // When no Folder callback is set the dialog gets an empty start folder.
    const std::string folder = Pickers.Folder ? Pickers.Folder(picker->Folder) : std::string();
    const std::optional<std::string> path =
        fileDialog_->OpenFile(picker->Title, DialogFilter(picker->Filter), folder);
    if (!path)
        return;
    std::error_code ec;
    // The error_code overload does not throw; a path that does not exist, or cannot be checked,
    // leaves the field unchanged.
    if (std::filesystem::exists(*path, ec))
        edit->setText(Q(*path));
    // The folder is remembered even when the path was not written into the field.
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

}  // namespace product::ui
