// The report buttons of steps 4 and 5 hand the wizard's lists to the report windows.
#include <QPushButton>

#include "app/ui/submit/submit_page.h"

void SubmitPage::ConnectReportHooks() {
    connect(Button36, &QPushButton::clicked, this, [this] {
        if (SendErrorReport)
            SendErrorReport(errorRows_);
    });
    connect(BitBtn13, &QPushButton::clicked, this, [this] {
        if (ExportErrorReport)
            ExportErrorReport(errorRows_);
    });
    connect(SpeedButton12, &QPushButton::clicked, this, [this] {
        if (ErrorReportInformation)
            ErrorReportInformation();
    });
    connect(Button38, &QPushButton::clicked, this, [this] {
        if (ExportSubmissionReport)
            ExportSubmissionReport(history_);
    });
}
