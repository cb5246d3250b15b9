#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "engine/reports/html_reports.h"

class QFileDialog;
class QWidget;

namespace product::ui {
class IAsk;
}

// Asks where a report goes: the chosen file, or an empty text when the user cancels.
using ReportSaveDialog = std::function<QString(QFileDialog& dialog)>;

// Where the save dialogs of the reports open: the folder the last report went to, else the
// user's home (also once that folder is gone).
class ReportFolder {
  public:
    QString Start() const;
    // A report was written to the file.
    void Used(const QString& file);

  private:
    QString last_;
};

// The folder of this session's exports; the program keeps it while it runs.
ReportFolder& SessionReportFolder();

// The save dialog of a report: its title, the HTML filter, the proposed name in the folder
// and the question before a file is replaced.
std::unique_ptr<QFileDialog> MakeReportSaveDialog(QWidget* parent, const QString& title,
                                                  const QString& proposedName,
                                                  const QString& folder);

// "Export Submission Report" and "Export Error Report": the save dialog in the session's
// report folder, then the file. A cancelled dialog writes nothing; a file that cannot be
// written is reported through ask. Returns whether a file was written.
bool ExportSubmissionReport(QWidget* parent, const engine::SubmissionReportInput& input,
                            product::ui::IAsk& ask, const ReportSaveDialog& choose = nullptr);
bool ExportErrorReport(QWidget* parent, const engine::ErrorReportHtmlInput& input,
                       product::ui::IAsk& ask, const ReportSaveDialog& choose = nullptr);

// The same with message boxes over the parent and the real dialog.
bool ExportSubmissionReport(QWidget* parent, const engine::SubmissionReportInput& input);
bool ExportErrorReport(QWidget* parent, const engine::ErrorReportHtmlInput& input);
