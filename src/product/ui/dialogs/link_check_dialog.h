#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "product/editor/link_check.h"

class QLabel;

namespace platform {
class RunControl;
}

namespace product::ui {

// "Validating links": the product's ten links with their results. Showing it starts the
// check on a worker thread; the worker closes the window when it is done, and until then
// the window cannot be closed.
class TForm34 : public QDialog {
    Q_OBJECT
  public:
    TForm34(ILinkChecker& checker, platform::RunControl& control, QWidget* parent = nullptr);
    ~TForm34() override;

    // The links the next showing checks.
    void SetLinks(std::vector<PlannedLink> links);
    // Whether every link passed the last check.
    bool LinksPassed() const { return LinksPassed_.load(); }
    bool Checking() const { return checking_; }

    QLabel* ResultCell(int row) const;
    QLabel* Marker() const { return marker_; }
    // The error box; tests replace it.
    std::function<void(const std::string&)> ShowError;

    void FormShow();
    void FormActivate();
    void reject() override;  // Escape: nothing while the check runs

  protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    class View;
    void MarkRow(int row);
    void SetResult(int row, const char* text, const char* colour);
    void Finished();
    void JoinWorker();

    ILinkChecker& checker_;
    platform::RunControl& control_;
    std::vector<PlannedLink> links_;
    std::vector<QLabel*> cells_;
    std::vector<QLabel*> captions_;
    QLabel* marker_ = nullptr;
    std::unique_ptr<View> view_;
    std::thread worker_;
    std::atomic<bool> LinksPassed_{true};
    bool started_ = false;
    bool checking_ = false;
};

// Shows "Validating links" modally over the parent for the product's links and returns
// whether every link passed. Called on the main thread; the checks run on a worker.
bool ValidateProductLinks(QWidget* parent, const ProductValues& values, ILinkChecker& checker,
                          platform::RunControl& control);

}  // namespace product::ui
