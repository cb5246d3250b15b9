/*
 * Shows the "Validating links" window: one row per caption, each with a result cell, and an arrow
 * marker beside the row in progress. Showing or activating the window starts the check once, on a
 * worker thread running a TValidator. The validator reports through the nested View, and each of
 * its calls runs on the main thread while the worker waits. Closing and Escape are refused while
 * checking_ is set. The validator's close call clears it and ends the dialog as accepted. The
 * result is then read from LinksPassed_, which is handed to the validator.
 */
#include "product/ui/dialogs/link_check_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include "platform/run_control.h"

namespace product::ui {

namespace {

// Each row is at least this tall; result cells take this height less four pixels.
constexpr int kRowHeight = 24;
constexpr int kTopMargin = 8;
constexpr const char* kPassedColour = "#7ccf7c";
constexpr const char* kFailedColour = "#ee7070";
constexpr const char* kSkippedColour = "#f5e05a";

// Row captions in display order; the row index the validator reports picks the caption and cell at
// that position.
const char* const kCaptions[] = {
    "Company WebSite URL",      "Application Info URL",   "Order Page URL",
    "Screenshot URL",           "Program Icon URL",       "PAD XML file URL",
    "Primary Download URL",     "Secondary Download URL", "Additional Download URL1",
    "Additional Download URL2",
};

}  // namespace

// The worker's display operations, each run on the main thread while the worker waits.
class TForm34::View : public IValidatorView {
  public:
    explicit View(TForm34& form) : form_(form) {}
    void MarkValidatorRow(int row) override {
        OnMain([this, row] { form_.MarkRow(row); });
    }
    void MarkLinkPassed(int row) override {
        OnMain([this, row] { form_.SetResult(row, "Passed", kPassedColour); });
    }
    void MarkLinkFailed(int row) override {
        OnMain([this, row] { form_.SetResult(row, "Failed", kFailedColour); });
    }
    void MarkLinkSkipped(int row) override {
        OnMain([this, row] { form_.SetResult(row, "Skipped", kSkippedColour); });
    }
    void ShowValidatorMessage(const std::string& text) override {
        OnMain([this, text] {
            // ShowError can be replaced or emptied; an empty function shows nothing.
            if (form_.ShowError)
                form_.ShowError(text);
        });
    }
    void CloseValidator() override {
        OnMain([this] { form_.Finished(); });
    }

  private:
    // A blocking queued call runs f on the form's thread and makes the calling thread wait until
    // it returns; called from the main thread itself it would deadlock, so View is only for the
    // worker.
    template <class F>
    void OnMain(F&& f) {
        QMetaObject::invokeMethod(&form_, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }
    TForm34& form_;
};

// Only the title-bar hint is kept, so the frame offers no close button.
TForm34::TForm34(ILinkChecker& checker, platform::RunControl& control, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      checker_(checker),
      control_(control),
      view_(std::make_unique<View>(*this)) {
    setObjectName("Form34");
    setWindowTitle("Validating links");
    setModal(true);
    ShowError = [this](const std::string& text) {
        QMessageBox box(QMessageBox::Critical, windowTitle(), QString::fromStdString(text),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, kTopMargin, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    const int markerSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    marker_ = new QLabel;
    marker_->setObjectName("ValidatorMarker");
    marker_->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(markerSize, markerSize));
    marker_->setFixedSize(markerSize, markerSize);
    grid->setColumnMinimumWidth(0, markerSize);
    // Each result cell fits "Skipped", the widest result text, plus four average characters of
    // padding.
    const int cellWidth =
        fontMetrics().horizontalAdvance("Skipped") + 4 * fontMetrics().averageCharWidth();
    int row = 0;
    for (const char* caption : kCaptions) {
        auto* label = new QLabel(caption);
        label->setObjectName(QString("LinkCaption%1").arg(row + 1));
        auto* cell = new QLabel;
        cell->setObjectName(QString("LinkResult%1").arg(row + 1));
        cell->setAlignment(Qt::AlignCenter);
        cell->setFrameShape(QFrame::Panel);
        cell->setFrameShadow(QFrame::Sunken);
        cell->setFixedSize(cellWidth, kRowHeight - 4);
        cell->setAutoFillBackground(true);
        grid->addWidget(label, row, 1);
        grid->addWidget(cell, row, 2);
        grid->setRowMinimumHeight(row, kRowHeight);
        captions_.push_back(label);
        cells_.push_back(cell);
        ++row;
    }
    // The marker starts on row 0; MarkRow places the same widget on later rows.
    grid->addWidget(marker_, 0, 0, Qt::AlignVCenter);
    // The dialog takes exactly its layout's size hint and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

TForm34::~TForm34() {
    // The window cannot close while the worker runs; a teardown still lets it finish.
    while (checking_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Destroying a still-joinable std::thread would terminate the program, so the worker is joined
    // here.
    JoinWorker();
}

void TForm34::SetLinks(std::vector<PlannedLink> links) {
    links_ = std::move(links);
}

QLabel* TForm34::ResultCell(int row) const {
    // Out-of-range rows give nullptr, which SetResult ignores.
    return row >= 0 && row < static_cast<int>(cells_.size()) ? cells_[row] : nullptr;
}

// Returns the marker and every cell to their blank look and re-arms the one-time start for this
// showing.
void TForm34::FormShow() {
    MarkRow(0);
    for (QLabel* cell : cells_) {
        cell->clear();
        cell->setStyleSheet(QString());
        cell->setBackgroundRole(QPalette::Button);
    }
    started_ = false;
}

void TForm34::FormActivate() {
    if (started_)
        return;
    started_ = true;
    // A thread left from an earlier showing is joined before worker_ is replaced, because
    // assigning over a joinable thread terminates the program.
    JoinWorker();
    // Set before the thread starts, so a close attempt made in between is already refused.
    checking_ = true;
    // The worker gets its own copy of the links, so a later SetLinks does not touch a running
    // check.
    worker_ = std::thread([this, links = links_] {
        TValidator validator(links, checker_, *view_, control_, LinksPassed_);
        validator.Execute();
    });
}

void TForm34::MarkRow(int row) {
    auto* grid = static_cast<QGridLayout*>(layout());
    if (row >= 0 && row < static_cast<int>(cells_.size()))
        grid->addWidget(marker_, row, 0, Qt::AlignVCenter);
}

void TForm34::SetResult(int row, const char* text, const char* colour) {
    QLabel* cell = ResultCell(row);
    if (cell == nullptr)
        return;
    cell->setText(text);
    cell->setStyleSheet(QString("QLabel { background-color: %1; color: black; }").arg(colour));
}

void TForm34::Finished() {
    checking_ = false;
    done(QDialog::Accepted);
}

void TForm34::JoinWorker() {
    if (worker_.joinable())
        worker_.join();
}

void TForm34::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
    // Activation may not come on every platform; the check starts once either way.
    QTimer::singleShot(0, this, [this] {
        // If the window was hidden before the timer fired, nothing starts.
        if (isVisible())
            FormActivate();
    });
}

bool TForm34::event(QEvent* event) {
    // Activation is a second trigger; started_ lets only the first trigger start a check.
    if (event->type() == QEvent::WindowActivate && isVisible())
        FormActivate();
    return QDialog::event(event);
}

void TForm34::closeEvent(QCloseEvent* event) {
    // While the check runs, close requests are ignored, so only Finished can end the dialog.
    if (checking_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm34::reject() {
    if (checking_)
        return;
    QDialog::reject();
}

bool ValidateProductLinks(QWidget* parent, const ProductValues& values, ILinkChecker& checker,
                          platform::RunControl& control) {
    // exec returns once the check closes the window; the result is read next, and the destructor
    // joins the worker.
    TForm34 form(checker, control, parent);
    form.SetLinks(PlanLinks(values));
    form.exec();
    return form.LinksPassed();
}

}  // namespace product::ui
