/*
 * Saves the submission and error reports as HTML through a save dialog that opens in the folder
 * last used for a report during this session. Both public report kinds go through Export: it
 * builds the dialog, runs it or a given choose function in its place, writes the lines with
 * engine::SaveReport, and remembers the folder only after a successful write. The overloads
 * without an asker supply a message-box one.
 */
#include "app/ui/submit/report_export.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSplitter>

#include "platform/files/io_error.h"
#include "product/ui/dialogs/ask.h"

namespace {

// Cancelling, or accepting with nothing selected, gives an empty name, which Export treats as no
// choice.
QString RunDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// Returns false on cancel or on a failed write. In both cases the remembered folder is left
// unchanged.
bool Export(QWidget* parent, const QString& title, const std::string& proposedName,
            const platform::Lines& lines, product::ui::IAsk& ask, const ReportSaveDialog& choose) {
    ReportFolder& folder = SessionReportFolder();
    const std::unique_ptr<QFileDialog> dialog =
        MakeReportSaveDialog(parent, title, QString::fromStdString(proposedName), folder.Start());
    const QString chosen = choose ? choose(*dialog) : RunDialog(*dialog);
    if (chosen.isEmpty())
        return false;
    try {
        engine::SaveReport(chosen.toStdString(), lines);
    } catch (const platform::IoError& e) {
        ask.Error(std::string("Cannot write the report: ") + e.what());
        return false;
    }
    folder.Used(chosen);
    return true;
}

}  // namespace

// Falls back to the home folder when nothing is remembered or the remembered folder is no longer a
// directory.
QString ReportFolder::Start() const {
    if (!last_.isEmpty() && QFileInfo(last_).isDir())
        return last_;
    return QDir::homePath();
}

// Keeps the directory of the chosen file; for example, "/home/u/r/a.html" gives "/home/u/r".
void ReportFolder::Used(const QString& file) {
    last_ = QFileInfo(file).absolutePath();
}

// A function-local static, shared by both report kinds for the whole run of the program.
ReportFolder& SessionReportFolder() {
    static ReportFolder folder;
    return folder;
}

std::unique_ptr<QFileDialog> MakeReportSaveDialog(QWidget* parent, const QString& title,
                                                  const QString& proposedName,
                                                  const QString& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, title, folder,
                                                QStringLiteral("Tarvolen HTML Report (*.html)"));
    dialog->setObjectName("ReportSaveDialog");
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog itself asks before overwriting, so Export writes without asking again.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->selectFile(proposedName);
    // Room for every column of the file list and the names of the places beside it, within
    // the program's smallest window.
    dialog->resize(720, 440);
    // Applied only when a two-pane splitter with this name is found; the side panel then gets 120
    // of the 720 px.
    if (auto* splitter = dialog->findChild<QSplitter*>("splitter");
        splitter && splitter->count() == 2)
        splitter->setSizes({120, 600});
    return dialog;
}

bool ExportSubmissionReport(QWidget* parent, const engine::SubmissionReportInput& input,
                            product::ui::IAsk& ask, const ReportSaveDialog& choose) {
    return Export(
        parent, QStringLiteral("Exporting Submission Report"),
        engine::SubmissionReportFileName(input.Program_Name, input.Program_Version, input.Now),
        engine::SubmissionReportLines(input), ask, choose);
}

bool ExportErrorReport(QWidget* parent, const engine::ErrorReportHtmlInput& input,
                       product::ui::IAsk& ask, const ReportSaveDialog& choose) {
    return Export(parent, QStringLiteral("Exporting Error Report"),
                  engine::ErrorReportFileName(input.Program_Name, input.Program_Version, input.Now),
                  engine::ErrorReportLines(input), ask, choose);
}

bool ExportSubmissionReport(QWidget* parent, const engine::SubmissionReportInput& input) {
    product::ui::MessageBoxAsk ask(parent);
    return ExportSubmissionReport(parent, input, ask);
}

bool ExportErrorReport(QWidget* parent, const engine::ErrorReportHtmlInput& input) {
    product::ui::MessageBoxAsk ask(parent);
    return ExportErrorReport(parent, input, ask);
}
