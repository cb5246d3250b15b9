#include "platform/net/ftp_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/ftp_peer.h"

namespace platform::net {
namespace {

using namespace std::chrono_literals;

TEST(FtpClient, ConnectsReadsTheGreetingAndSendsNothing) {
    support::FtpPeer peer("220-Welcome\r\n220 Ready.\r\n");
    FtpClient client;
    const FtpConnectResult r = client.Connect({"127.0.0.1", peer.Port(), "", 0}, 5s);
    EXPECT_TRUE(r.connected) << r.error;
    EXPECT_EQ(r.greeting, "220 Ready.");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(peer.Connections(), 1);
    EXPECT_EQ(peer.Received(), "") << "no login, no command";
}

TEST(FtpClient, GoesThroughTheProxyWhenOneIsSet) {
    support::FtpPeer proxy;
    FtpClient client;
    const FtpConnectResult r = client.Connect({"ftp.invalid", 21, "127.0.0.1", proxy.Port()}, 5s);
    EXPECT_TRUE(r.connected) << r.error;
    EXPECT_EQ(proxy.Connections(), 1);
}

TEST(FtpClient, ReportsFailures) {
    FtpClient client;
    const FtpConnectResult refused =
        client.Connect({"127.0.0.1", support::ClosedPort(), "", 0}, 5s);
    EXPECT_FALSE(refused.connected);
    EXPECT_FALSE(refused.error.empty());

    support::FtpPeer busy("421 Too many users\r\n");
    const FtpConnectResult turnedAway = client.Connect({"127.0.0.1", busy.Port(), "", 0}, 5s);
    EXPECT_FALSE(turnedAway.connected);
    EXPECT_EQ(turnedAway.greeting, "421 Too many users");

    support::FtpPeer silent("");
    const FtpConnectResult late = client.Connect({"127.0.0.1", silent.Port(), "", 0}, 300ms);
    EXPECT_TRUE(late.timedOut);
}

TEST(FtpClient, AbortEndsAConnectionThatWaitsForItsGreeting) {
    support::FtpPeer silent("");
    FtpClient client;
    std::thread aborter([&] {
        std::this_thread::sleep_for(200ms);
        client.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    const FtpConnectResult r = client.Connect({"127.0.0.1", silent.Port(), "", 0}, 30s);
    const auto took = std::chrono::steady_clock::now() - start;
    aborter.join();
    EXPECT_TRUE(r.aborted);
    EXPECT_LT(took, 5s);
}

}  // namespace
}  // namespace platform::net
