#include "app/ui/dialogs/error_report_form.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/main/style_picture.h"
#include "engine/clients/mail_gateway.h"
#include "product/ui/dialogs/ask.h"

const char* const kErrorReportSentText =
    "The Error Report has been successfully sent to Tarvolen support team. Thank you very much "
    "for your support.";
const char* const kErrorReportFailedText =
    "An error has happened during sending the Error Report. Please try again.";
const char* const kErrorReportNoGatewayText =
    "The Error Report cannot be sent: the mail gateway is not set for this installation "
    "(Install.ini <Mail_Gateway_Host>).";
const char* const kErrorReportInfoText =
    "Error reports are used by Orvane support to update Tarvolen site database faster and more "
    "frequently to keep submitter up-to-date all the time.\r\n\r\n"
    "The error report only includes information about submission status and public product "
    "data(which is available from your PAD files). \r\n\r\n"
    "Tarvolen is not sending logins and passwords for your accounts or any other private "
    "information.\r\n\r\n"
    "Sincerely yours, Tarvolen developers.";

// Hands the sender's notices to the window on the main thread; nothing waits for them.
class TForm28::View : public engine::IErrorReportView {
  public:
    explicit View(TForm28* form) : form_(form) {}
    void ShowErrorReportStatus(const std::string& text) override {
        TForm28* form = form_;
        const QString shown = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            form_, [form, shown] { form->SetStatus(shown); }, Qt::QueuedConnection);
    }
    void ShowErrorReportProgress(int percent) override {
        TForm28* form = form_;
        const int value = std::clamp(percent, 0, 100);
        QMetaObject::invokeMethod(
            form_, [form, value] { form->progress_->setValue(value); }, Qt::QueuedConnection);
    }

  private:
    TForm28* form_;
};

TForm28::TForm28(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      status_(new QLabel("Creating Error Report...")),
      progress_(new QProgressBar),
      view_(std::make_unique<View>(this)) {
    setObjectName("Form28");
    setWindowTitle("Sending Errors Report");
    setModal(true);

    auto* picture = new QLabel;
    picture->setObjectName("Image1");
    picture->setPixmap(StylePicture(style()->standardIcon(QStyle::SP_DriveNetIcon), 48));
    picture->setAlignment(Qt::AlignCenter);
    status_->setObjectName("Status");
    status_->setTextFormat(Qt::PlainText);
    status_->setMinimumWidth(280);
    progress_->setObjectName("Progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);

    auto* right = new QVBoxLayout;
    right->addWidget(status_);
    right->addWidget(progress_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(right, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TForm28::~TForm28() {
    if (worker_.joinable()) {
        sender_->Abort();
        worker_.join();
    }
}

void TForm28::SetReport(engine::ErrorReportInput input) {
    input_ = std::move(input);
}

void TForm28::SetStatus(const QString& text) {
    status_->setText(text);
}

void TForm28::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    startedThisShowing_ = false;
    // A window that the desktop does not activate still sends its report.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            FormActivate();
    });
}

void TForm28::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm28::reject() {
    // The report ends the window itself.
}

void TForm28::FormActivate() {
    if (startedThisShowing_ || worker_.joinable())
        return;
    startedThisShowing_ = true;
    progress_->setValue(0);
    result_ = {};
    sender_ = std::make_unique<engine::TErrorSender>(input_, *view_);
    // The window outlives the thread (its destructor ends and joins it), and a notice posted
    // to a window that has gone is dropped.
    worker_ = std::thread([this] {
        const engine::ErrorReportResult result = sender_->Execute();
        QMetaObject::invokeMethod(
            this, [this, result] { Finished(result); }, Qt::QueuedConnection);
    });
}

void TForm28::Finished(const engine::ErrorReportResult& result) {
    if (worker_.joinable())
        worker_.join();
    sender_.reset();
    result_ = result;
    done(result.Sent ? kSent : kFailed);
}

int SendErrorReport(QWidget* parent, QPointer<TForm28>& form, engine::ErrorReportInput input,
                    product::ui::IAsk& ask) {
    if (form && form->Sending())
        return 0;
    if (engine::GatewayAddressOf(input.GatewayHost).Url.empty()) {
        ask.Error(kErrorReportNoGatewayText);
        return TForm28::kFailed;
    }
    if (!form)
        form = new TForm28(parent);
    form->SetStatus("Creating Error Report...");
    form->SetReport(std::move(input));
    const int result = form->exec();
    ask.Information(result == TForm28::kSent ? kErrorReportSentText : kErrorReportFailedText);
    return result;
}

void SpeedButton12Click(product::ui::IAsk& ask) {
    ask.Information(kErrorReportInfoText);
}
