#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/ftp_client.h"
#include "sitedb/update/site_update.h"

namespace sitedb {

// The FTP session the update drives: the update server through the FTP client in the
// program, a fake in tests. Calls block; Abort may come from any thread.
class IUpdateSession {
  public:
    virtual ~IUpdateSession() = default;
    // Opens a connection from the given local address (empty: the system's choice).
    virtual platform::net::FtpResult Connect(const std::string& localAddress) = 0;
    // USER and PASS over the connection opened last.
    virtual platform::net::FtpResult Login() = 0;
    // Fetches a file of the login folder into `local`, at most maxBytes of it; no local file
    // is left on failure.
    virtual platform::net::FtpResult Download(const std::string& remoteName,
                                              const std::filesystem::path& local,
                                              const platform::net::FtpProgress& progress,
                                              std::int64_t maxBytes) = 0;
    virtual bool Connected() const = 0;
    virtual void Quit() = 0;
    virtual void Abort() = 0;
    // Asked throughout every call: true ends the call like Abort.
    virtual void SetCancelled(std::function<bool()> cancelled) = 0;
    // Told, before the password goes to a server that refused TLS, the warning to show.
    virtual void SetPlainLoginNotice(std::function<void(const std::string&)>) {}
};

// What the update window shows. The program runs each call on the main thread; the error
// box, the question and the report wait there.
class IUpdateView {
  public:
    virtual ~IUpdateView() = default;
    virtual void ShowUpdateStatus(const std::string& text) = 0;
    virtual void ShowUpdateError(const std::string& text) = 0;
    virtual void ShowUpdateCounters(int total, int done, const std::string& currentFile) = 0;
    // The "Current Site:" and "Fast Categories:" bars, 0 to 100.
    virtual void ShowCurrentSiteProgress(int percent) = 0;
    virtual void ShowFastCatsProgress(int percent) = 0;
    virtual void ShowUpdateResults(const UpdateLists& lists) = 0;
    // The new-version question; Yes sends the user to the download page.
    virtual bool OfferNewVersion(const std::string& question) = 0;
};

// The most each kind of file of the update server may hold, and the longest the whole update
// may last however its transfers move (each transfer has its own deadline too,
// UpdateServer::TransferDeadline); 0: no bound.
struct UpdateLimits {
    std::int64_t TextBytes = 1024 * 1024;             // "version.inf", "fastcatsinfo.dat"
    std::int64_t ArchiveBytes = 256LL * 1024 * 1024;  // the index and every archive
    std::chrono::milliseconds Deadline{30 * 60 * 1000};
};

struct UpdateConfig {
    std::filesystem::path AppFolder;       // holds "Sites/"
    std::filesystem::path SessionTempDir;  // this run's temporary folder
    std::string ProgramVersion;
    std::vector<std::string> LocalIPAddresses;
    std::string LocalAddress;  // the one that worked last time, tried first
    bool SkipUpdateReport = false;
    UpdateLimits Limits{};
    // The clock the deadline is kept by; the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> Now{};
};

struct UpdateOutcome {
    bool UpdateSucceeded = false;
    UpdateLists Lists;
    std::string LocalAddress;  // the one that worked
    std::string NewVersionText;
};

// The site database update: the server's index against the local one, the archives of new
// and changed sites, the local index and the fast categories. Execute runs on a worker
// thread and touches the window only through the view.
class TDownloader {
  public:
    TDownloader(UpdateConfig config, IUpdateSession& session, IUpdateView& view);

    void Execute();
    // "Stop Update": any thread. The update ends at its next check; a transfer is aborted.
    void Stop();
    bool StopUpdate() const { return stopUpdate_.load(); }
    // Whether the update ended because it ran past its deadline.
    bool PastDeadline() const { return pastDeadline_.load(); }

    const UpdateOutcome& Outcome() const { return outcome_; }

  private:
    enum class Direction { None, Download, FastCats };

    bool Run();
    // The phases of Run, each false when the update ends there.
    bool CheckVersion();
    bool FetchServerIndex(std::string& index);
    bool FetchNewSites(const UpdateLists& lists);
    bool FetchUpdatedSites(const UpdateLists& lists);
    bool ClearOutdatedSites(const UpdateLists& lists);
    bool Connect();
    bool Fetch(const std::string& remoteName, const std::filesystem::path& local,
               std::int64_t maxBytes, platform::net::FtpResult* result = nullptr);
    bool ReplaceArchive(const std::string& name, const std::filesystem::path& temp);
    bool FastCategories();
    void Error(const std::string& text);
    // Stop pressed, or the deadline passed (noted once it has).
    bool Ending();
    void FlushIndex();
    void Close();
    void Counters();
    void Progress(std::int64_t done, std::int64_t total);

    UpdateConfig config_;
    IUpdateSession& session_;
    IUpdateView& view_;
    std::atomic<bool> stopUpdate_{false};
    std::atomic<bool> pastDeadline_{false};
    std::chrono::steady_clock::time_point deadline_{};
    bool errorShown_ = false;
    UpdateOutcome outcome_;

    std::filesystem::path sites_;
    std::vector<TSites> server_;
    std::vector<TSites> local_;
    bool indexDirty_ = false;
    int updateTotal_ = 0;
    int updateDone_ = 0;
    std::string currentFile_ = "None";
    Direction direction_ = Direction::None;
    int currentPercent_ = 0;
    int fastPercent_ = -1;
};

}  // namespace sitedb
