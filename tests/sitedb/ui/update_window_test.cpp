#include "sitedb/ui/update_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::net::FtpErrorKind;
using platform::net::FtpResult;

QApplication& App() {
    static int argc = 1;
    static char name[] = "sitedb_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A server whose index transfer hangs until it is aborted.
class HangingSession : public sitedb::IUpdateSession {
  public:
    FtpResult Connect(const std::string&) override { return {}; }
    FtpResult Login() override { return {}; }
    FtpResult Download(const std::string& remote, const fs::path&,
                       const platform::net::FtpProgress& progress, std::int64_t) override {
        FtpResult r;
        r.kind = FtpErrorKind::Transfer;
        if (remote != "sites.dat")
            return r;
        progress(10, 100);
        std::unique_lock lock(mutex_);
        hanging = true;
        woken_.wait(lock, [&] { return aborted_; });
        r.kind = FtpErrorKind::Aborted;
        return r;
    }
    bool Connected() const override { return false; }
    void Quit() override {}
    void Abort() override {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        woken_.notify_all();
    }
    void SetCancelled(std::function<bool()>) override {}

    std::atomic<bool> hanging{false};

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool aborted_ = false;
};

TEST(TForm4, StopUpdateEndsAHangingTransferAndEscapeDoesNot) {
    App();
    support::TempFolder home;
    TForm4 window;
    window.Reset();
    QString error;
    bool escaped = false;
    HangingSession* session = nullptr;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            error = box->text();
            box->accept();
        } else if (modal == &window && !escaped) {
            escaped = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&window, &escape);
        } else if (modal == &window && session->hanging) {
            window.findChild<QPushButton*>("Button1")->click();
        }
    });
    auto owned = std::make_unique<HangingSession>();
    session = owned.get();
    timer.start(50);
    const sitedb::UpdateOutcome out =
        window.Run({home.path(), home.path() / "Temp00001", "1.32", {}, "", false},
                   std::move(owned), nullptr, {}, {});
    EXPECT_TRUE(escaped);
    EXPECT_FALSE(out.UpdateSucceeded);
    EXPECT_EQ(error, "An error occurred while downloading the site database index. ");
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
