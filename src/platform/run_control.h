#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The status word of the current site, shown and stored by its word.
enum class SiteStatus { None, Skip, Abort, Error, Exists };

std::string_view SiteStatusWord(SiteStatus status);
std::optional<SiteStatus> ParseSiteStatus(std::string_view word);

// The state a worker shares with the main thread while a run is on: the site status word
// (Skip, Stop and the watchdog change it at any moment), the time-out flag, the kind of the
// transfer in progress, the pause gate and the abort of that transfer.
//
// "Abort" is sticky: once Stop has set it, nothing but BeginRun clears it.
class RunControl {
  public:
    void BeginRun();   // status "None", no time-out, not paused
    void BeginSite();  // clears Skip and the time-out; a Stop stays

    SiteStatus Status() const { return status_.load(); }
    std::string_view StatusWord() const { return SiteStatusWord(Status()); }
    // Ignored while "Abort" stands.
    void SetStatus(SiteStatus status);
    bool StopRequested() const { return Status() == SiteStatus::Abort; }

    bool RequestTimedOut() const { return requestTimedOut_.load(); }
    void SetRequestTimedOut(bool on) { requestTimedOut_.store(on); }

    std::string RequestKind() const;
    void SetRequestKind(std::string kind);

    // Skip: "Skip", the transfer in progress is aborted and a paused run goes on.
    void Skip();
    // Stop: "Abort" for good, the transfer is aborted and the gate opens so the worker
    // reaches its next check point and ends.
    void Stop();

    // The transfer in progress carries the product's data and has begun to leave: Skip and Stop
    // let it run to its end, since its reply says whether the site took it.
    void SetCarriesData(bool on) { carriesData_.store(on); }
    bool CarriesData() const { return carriesData_.load(); }
    // Skip or Stop let the transfer in progress run: from now on it has limit left to end in.
    // The first press counts; the next site begins without one.
    void NoteLetRun();
    // A transfer let run past Skip or Stop that has had limit since the press: it is cut.
    bool LetRunExpired(std::chrono::milliseconds limit) const;

    void Pause();
    void Resume();
    bool Paused() const { return paused_.load(); }
    // Waits while paused; returns at once otherwise. False when a Stop ended the wait.
    bool WaitWhilePaused();

    // The transfer in progress registers how it is aborted. Returns a token for ClearAbort.
    std::uint64_t SetAbort(std::function<void()> abort);
    void ClearAbort(std::uint64_t token);
    void AbortTransfer();

  private:
    std::atomic<SiteStatus> status_{SiteStatus::None};
    std::atomic<bool> requestTimedOut_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> carriesData_{false};
    // steady_clock ticks of the press that let a transfer run; 0: none.
    std::atomic<std::int64_t> letRunSince_{0};

    mutable std::mutex mutex_;
    std::condition_variable gate_;
    std::string requestKind_;
    std::function<void()> abort_;
    std::uint64_t abortToken_ = 0;
};

// Registers an abort for the lifetime of one transfer.
class TransferAbortScope {
  public:
    TransferAbortScope(RunControl* control, std::function<void()> abort)
        : control_(control), token_(control ? control->SetAbort(std::move(abort)) : 0) {}
    ~TransferAbortScope() {
        if (control_)
            control_->ClearAbort(token_);
    }
    TransferAbortScope(const TransferAbortScope&) = delete;
    TransferAbortScope& operator=(const TransferAbortScope&) = delete;

  private:
    RunControl* control_;
    std::uint64_t token_;
};

}  // namespace platform
