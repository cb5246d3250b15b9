#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include <QDialog>
#include <QPointer>

#include "engine/reports/error_report.h"

class QLabel;
class QProgressBar;

namespace product::ui {
class IAsk;
}

// "Sending Errors Report": shown modally, it packs and posts the report on a thread of its
// own and closes itself with the result, 1 when sent and 2 when not.
class TForm28 : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kSent = 1;
    static constexpr int kFailed = 2;

    explicit TForm28(QWidget* parent = nullptr);
    ~TForm28() override;

    // What the next showing sends.
    void SetReport(engine::ErrorReportInput input);
    void SetStatus(const QString& text);
    // Whether a sender is running.
    bool Sending() const { return worker_.joinable(); }
    const engine::ErrorReportResult& LastResult() const { return result_; }

    // Starts the sender on the first activation of a showing; later ones start nothing.
    void FormActivate();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Neither Escape nor the window's close ends a report half sent.
    void reject() override;

  private:
    class View;
    void Finished(const engine::ErrorReportResult& result);

    QLabel* status_;
    QProgressBar* progress_;
    engine::ErrorReportInput input_;
    std::unique_ptr<View> view_;
    std::unique_ptr<engine::TErrorSender> sender_;
    std::thread worker_;
    bool startedThisShowing_ = false;
    engine::ErrorReportResult result_;
};

// "Send Error Report to Tarvolen support team": shows the window (made once as a child of
// parent, kept in form), then what came of it. Returns the window's result. An installation
// without a mail gateway says so at once: sending again could not help.
int SendErrorReport(QWidget* parent, QPointer<TForm28>& form, engine::ErrorReportInput input,
                    product::ui::IAsk& ask);

// What the error report holds, for the small button beside it.
void SpeedButton12Click(product::ui::IAsk& ask);

extern const char* const kErrorReportSentText;
extern const char* const kErrorReportFailedText;
extern const char* const kErrorReportNoGatewayText;
extern const char* const kErrorReportInfoText;
