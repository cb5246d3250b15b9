#pragma once

#include <functional>
#include <memory>
#include <thread>

#include <QDialog>

#include "sitedb/update/downloader.h"

class QLabel;
class QLCDNumber;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TForm22;

// The "Site Database Update" window: the update runs on its own thread behind it, and the
// window closes when the update ends. It cannot be closed otherwise; "Stop Update" stops it.
class TForm4 : public QDialog {
    Q_OBJECT
  public:
    // The new-version question (Yes or No); the download page is opened on Yes.
    using AskFunction = std::function<bool(const QString& text)>;

    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // Counters and bars to 0, the site "None", "Stop Update" enabled, the status bar empty.
    void Reset();
    // Shows the window modally and runs one update behind it; returns when it has ended.
    // The report, when given, receives the lists.
    sitedb::UpdateOutcome Run(const sitedb::UpdateConfig& config,
                              std::unique_ptr<sitedb::IUpdateSession> session, TForm22* report,
                              AskFunction ask, std::function<void()> openDownloadPage);

    void Button1Click();  // "Stop Update"

    // What the view shows, on the main thread.
    void SetStatus(const QString& text);
    void SetCounters(int total, int done, const QString& currentFile);
    void SetCurrentSite(int percent);
    void SetFastCats(int percent);

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormShow();
    void Finished();

    class View;
    QLabel* siteLabel_;
    QLCDNumber* total_;
    QLCDNumber* done_;
    QProgressBar* currentBar_;
    QProgressBar* totalBar_;
    QProgressBar* fastBar_;
    QPushButton* stop_;
    QStatusBar* status_;

    std::unique_ptr<sitedb::IUpdateSession> session_;
    std::unique_ptr<View> view_;
    std::unique_ptr<sitedb::TDownloader> downloader_;
    std::thread thread_;
    bool running_ = false;
};
