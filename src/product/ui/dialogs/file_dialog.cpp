/*
 * Wraps the desktop open dialog so that it accepts only an existing file and returns its path, or
 * nothing when cancelled.
 */
#include "product/ui/dialogs/file_dialog.h"

#include <QFileDialog>

namespace product::ui {

std::optional<std::string> QtFileDialog::OpenFile(const std::string& title,
                                                  const std::string& filter,
                                                  const std::string& folder) {
    QFileDialog dialog(parent_, QString::fromStdString(title), QString::fromStdString(folder),
                       QString::fromStdString(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Clears any preselected name so that the dialog opens with an empty file field.
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Only the first selected path is returned.
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace product::ui
