/*
 * Opens the PAD import and export file pickers over the parent. Both start in the given folder and
 * filter on XML files, and both return the chosen path, or nothing on Cancel.
 */
#include "product/ui/dialogs/pad_files.h"

#include <QFileDialog>

namespace product::ui {

std::optional<std::filesystem::path> DialogPadFiles::OpenPadFile(
    const std::filesystem::path& folder) {
    const QString file = QFileDialog::getOpenFileName(parent_, "Open XML PAD file",
                                                      QString::fromStdString(folder.string()),
                                                      "XML PAD file (*.xml)");
    // An empty name from the dialog means it was cancelled.
    if (file.isEmpty())
        return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

std::optional<std::filesystem::path> DialogPadFiles::SavePadFile(
    const std::filesystem::path& folder, const std::string& name) {
    // DontConfirmOverwrite leaves the replace question to the export, which asks after adding
    // ".xml".
    const QString file = QFileDialog::getSaveFileName(
        parent_, "Save PAD file", QString::fromStdString((folder / name).string()),
        "XML PAD Files (*.xml)", nullptr, QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

}  // namespace product::ui
