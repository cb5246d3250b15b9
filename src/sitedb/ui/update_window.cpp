/*
 * A modal dialog that shows a site database update, which a TDownloader runs on a worker thread.
 * Run builds the View adapter and the downloader over the given session, then enters exec.
 * showEvent starts the worker once, and the worker's last queued call, Finished, joins it and
 * accepts the dialog, so exec returns and Run reads the outcome. The View carries each downloader
 * call to the main thread: it blocks for status, counters, errors, the report and the question,
 * and posts the two percentage bars. While running_ is set, Escape and the close button are
 * ignored, so Stop Update is the only way to cut the update short.
 */
#include "sitedb/ui/update_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/thread_priority.h"
#include "sitedb/ui/update_report.h"

namespace {

// The constructor applies this size with setFixedSize, so the layout cannot grow the window.
constexpr int kWidth = 440;
constexpr int kHeight = 250;

}  // namespace

// The worker's calls, run on the main thread: the synchronized ones wait there, the bars
// are posted.
class TForm4::View : public sitedb::IUpdateView {
  public:
    // The report and both callbacks may be empty; in that case the results are not shown and the
    // question counts as No.
    View(TForm4& form, TForm22* report, AskFunction ask, std::function<void()> openPage)
        : form_(form), report_(report), ask_(std::move(ask)), openPage_(std::move(openPage)) {}

    void ShowUpdateStatus(const std::string& text) override {
        // Capturing by reference works only because Wait blocks until the lambda has run, so
        // `text` is still alive when it is read.
        Wait([&] { form_.SetStatus(QString::fromStdString(text)); });
    }
    void ShowUpdateError(const std::string& text) override {
        Wait([&] {
            // Plain text format shows any markup in a server's error message exactly as written.
            QMessageBox box(QMessageBox::Critical, "Tarvolen", QString::fromStdString(text),
                            QMessageBox::Ok, &form_);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        });
    }
    void ShowUpdateCounters(int total, int done, const std::string& currentFile) override {
        Wait([&] { form_.SetCounters(total, done, QString::fromStdString(currentFile)); });
    }
    void ShowCurrentSiteProgress(int percent) override {
        // The percent is captured by value because Post returns before the lambda runs, so nothing
        // on the worker's stack may be referenced.
        Post([this, percent] { form_.SetCurrentSite(percent); });
    }
    void ShowFastCatsProgress(int percent) override {
        Post([this, percent] { form_.SetFastCats(percent); });
    }
    void ShowUpdateResults(const sitedb::UpdateLists& lists) override {
        Wait([&] {
            if (report_)
                report_->ShowUpdateResults(lists);
        });
    }
    bool OfferNewVersion(const std::string& question) override {
        // The lambda writes the answer inside the blocking call and it is read only after that
        // call returns, so `yes` needs no further synchronization.
        bool yes = false;
        Wait([&] {
            // An empty ask function counts as No.
            yes = ask_ && ask_(QString::fromStdString(question));
            if (yes && openPage_)
                openPage_();
        });
        return yes;
    }

  private:
    template <typename F>
    void Wait(F f) {
        // BlockingQueuedConnection waits until the main thread has run f; calling it from the main
        // thread itself would deadlock, so only the worker may drive the View.
        QMetaObject::invokeMethod(&form_, f, Qt::BlockingQueuedConnection);
    }
    template <typename F>
    void Post(F f) {
        QMetaObject::invokeMethod(&form_, std::move(f), Qt::QueuedConnection);
    }

    TForm4& form_;
    TForm22* report_;
    AskFunction ask_;
    std::function<void()> openPage_;
};

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("Form4");
    setWindowTitle("Site Database Update");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* site = new QHBoxLayout;
    auto* siteCaption = new QLabel("Downloading site:");
    siteLabel_ = new QLabel("None");
    siteLabel_->setObjectName("Label2");
    // A site name comes from the server: plain text, cut at the window's edge.
    siteLabel_->setTextFormat(Qt::PlainText);
    siteLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    site->addWidget(siteCaption);
    site->addWidget(siteLabel_, 1);
    layout->addLayout(site);

    auto* grid = new QGridLayout;
    auto counter = [](const char* name) {
        auto* lcd = new QLCDNumber(5);
        lcd->setObjectName(name);
        lcd->setSegmentStyle(QLCDNumber::Flat);
        lcd->setMinimumHeight(26);
        return lcd;
    };
    total_ = counter("Counter1");
    done_ = counter("Counter2");
    grid->addWidget(new QLabel("Total Sites:"), 0, 0);
    grid->addWidget(total_, 0, 1);
    grid->addWidget(new QLabel("Downloaded Sites:"), 0, 2);
    grid->addWidget(done_, 0, 3);
    auto bar = [](const char* name) {
        auto* b = new QProgressBar;
        b->setObjectName(name);
        // The 0 to 100 range matches the percentages the downloader sends and SetCounters
        // computes.
        b->setRange(0, 100);
        return b;
    };
    currentBar_ = bar("ProgressBar1");
    totalBar_ = bar("ProgressBar2");
    fastBar_ = bar("ProgressBar3");
    grid->addWidget(new QLabel("Current Site:"), 1, 0);
    grid->addWidget(currentBar_, 1, 1, 1, 3);
    grid->addWidget(new QLabel("Total:"), 2, 0);
    grid->addWidget(totalBar_, 2, 1, 1, 3);
    grid->addWidget(new QLabel("Fast Categories:"), 3, 0);
    grid->addWidget(fastBar_, 3, 1, 1, 3);
    layout->addLayout(grid);

    stop_ = new QPushButton("Stop Update");
    stop_->setObjectName("Button1");
    layout->addWidget(stop_, 0, Qt::AlignHCenter);
    status_ = new QStatusBar;
    status_->setObjectName("StatusBar1");
    status_->setSizeGripEnabled(false);
    layout->addWidget(status_);
    layout->setContentsMargins(10, 10, 10, 0);
    connect(stop_, &QPushButton::clicked, this, &TForm4::Button1Click);
    setFixedSize(kWidth, kHeight);
}

TForm4::~TForm4() {
    // The window never goes while an update runs; this only guards a test that ends early.
    if (thread_.joinable()) {
        // Stop aborts any running transfer, so the worker reaches its end and the join does not
        // hang.
        if (downloader_)
            downloader_->Stop();
        thread_.join();
    }
}

// Restores a fresh window's look, so the same dialog can show another update.
void TForm4::Reset() {
    total_->display(0);
    done_->display(0);
    currentBar_->setValue(0);
    totalBar_->setValue(0);
    fastBar_->setValue(0);
    siteLabel_->setText("None");
    stop_->setEnabled(true);
    status_->clearMessage();
}

sitedb::UpdateOutcome TForm4::Run(const sitedb::UpdateConfig& config,
                                  std::unique_ptr<sitedb::IUpdateSession> session, TForm22* report,
                                  AskFunction ask, std::function<void()> openDownloadPage) {
    session_ = std::move(session);
    view_ = std::make_unique<View>(*this, report, std::move(ask), std::move(openDownloadPage));
    downloader_ = std::make_unique<sitedb::TDownloader>(config, *session_, *view_);
    // exec runs a nested event loop; showEvent starts the worker, and the accept in Finished ends
    // the loop.
    exec();
    // The outcome is read after Finished has joined the worker, so it is no longer being written.
    sitedb::UpdateOutcome outcome = downloader_->Outcome();
    // The downloader holds references to the session and the view, so it is destroyed before both
    // of them.
    downloader_.reset();
    view_.reset();
    session_.reset();
    return outcome;
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm4::FormShow() {
    // running_ keeps a second show from starting a second thread, and a window shown outside Run
    // has no downloader to start.
    if (running_ || !downloader_)
        return;
    running_ = true;
    thread_ = std::thread([this] {
        platform::LowerThisThreadPriority();  // the update runs below normal priority
        downloader_->Execute();
        // Finished is queued to the main thread rather than called here, because it joins this
        // very thread.
        QMetaObject::invokeMethod(
            this, [this] { Finished(); }, Qt::QueuedConnection);
    });
}

void TForm4::Finished() {
    // The worker has made its last call; joining cannot wait on the main thread.
    thread_.join();
    running_ = false;
    accept();
}

void TForm4::Button1Click() {
    if (downloader_)
        downloader_->Stop();
}

void TForm4::reject() {
    // Escape does not close the window while the update runs.
    if (!running_)
        QDialog::reject();
}

void TForm4::closeEvent(QCloseEvent* event) {
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TForm4::SetStatus(const QString& text) {
    status_->showMessage(text);
}

void TForm4::SetCounters(int total, int done, const QString& currentFile) {
    total_->display(total);
    done_->display(done);
    siteLabel_->setText(currentFile);
    // The check guards the division. For example, 3 of 8 done gives 3*100/8 = 37 by integer
    // division, and min caps any done count above the total at 100.
    if (total > 0)
        totalBar_->setValue(std::min(100, done * 100 / total));
}

void TForm4::SetCurrentSite(int percent) {
    currentBar_->setValue(percent);
}

void TForm4::SetFastCats(int percent) {
    fastBar_->setValue(percent);
}
