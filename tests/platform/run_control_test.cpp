#include "platform/run_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::RunControl;
using platform::SiteStatus;
using namespace std::chrono_literals;

TEST(SiteStatusWord, WordsRoundTrip) {
    for (auto s : {SiteStatus::None, SiteStatus::Skip, SiteStatus::Abort, SiteStatus::Error,
                   SiteStatus::Exists})
        EXPECT_EQ(platform::ParseSiteStatus(platform::SiteStatusWord(s)), s);
    EXPECT_EQ(platform::SiteStatusWord(SiteStatus::Skip), "Skip");
    EXPECT_FALSE(platform::ParseSiteStatus("skip").has_value()) << "words compare exactly";
}

TEST(RunControl, StopIsStickyUntilTheRunBegins) {
    RunControl rc;
    rc.Skip();
    EXPECT_EQ(rc.StatusWord(), "Skip");
    rc.BeginSite();
    EXPECT_EQ(rc.Status(), SiteStatus::None);
    rc.Stop();
    for (auto s : {SiteStatus::None, SiteStatus::Skip, SiteStatus::Error, SiteStatus::Exists})
        rc.SetStatus(s);
    rc.Skip();
    rc.BeginSite();
    EXPECT_EQ(rc.Status(), SiteStatus::Abort);
    EXPECT_TRUE(rc.StopRequested());
    rc.BeginRun();
    EXPECT_EQ(rc.Status(), SiteStatus::None);
}

TEST(RunControl, BeginSiteClearsTheTimeOut) {
    RunControl rc;
    rc.SetRequestTimedOut(true);
    rc.BeginSite();
    EXPECT_FALSE(rc.RequestTimedOut());
}

TEST(RunControl, SkipAndStopAbortTheRegisteredTransferOnly) {
    RunControl rc;
    int aborts = 0;
    {
        platform::TransferAbortScope scope(&rc, [&] { ++aborts; });
        rc.Skip();
        EXPECT_EQ(aborts, 1);
    }
    rc.Skip();
    EXPECT_EQ(aborts, 1) << "no transfer is in progress";
    platform::TransferAbortScope scope(&rc, [&] { ++aborts; });
    rc.Stop();
    EXPECT_EQ(aborts, 2);
}

TEST(RunControl, PauseGateHoldsTheWorkerUntilResumeOrStop) {
    for (bool stop : {false, true}) {
        RunControl rc;
        rc.Pause();
        std::atomic<bool> passed{false};
        bool result = true;
        std::thread worker([&] {
            result = rc.WaitWhilePaused();
            passed = true;
        });
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(passed.load());
        if (stop)
            rc.Stop();
        else
            rc.Resume();
        worker.join();
        EXPECT_EQ(result, !stop);
    }
    RunControl skipped;
    skipped.Pause();
    skipped.Skip();
    EXPECT_FALSE(skipped.Paused()) << "Skip resumes a paused run";
}
