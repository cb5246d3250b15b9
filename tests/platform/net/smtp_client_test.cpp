/*
 * Checks SmtpClient::Send against a local SMTP test server that records each delivered mail, its
 * login, whether it came over TLS, and each sign-on attempt. The message data in most cases comes
 * from Message(), and it holds a lone "." line and a line beginning with a dot to exercise dot
 * handling in the DATA stage. Beyond delivery, the tests cover when AUTH is tried, STARTTLS, and
 * the warning before a password goes in clear. They also cover refused recipients, unreachable
 * servers, and how a stalled send is ended.
 */
#include "platform/net/smtp_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/ftp_peer.h"
#include "support/smtp_test_server.h"
#include "support/temp_folder.h"

namespace platform::net {
namespace {

using namespace std::chrono_literals;

// Sent unstuffed, the ".\r\n" line would end the DATA stage early and cut the message after "first
// line".
const std::string kData =
    "From: Ann <ann@example.com>\r\nTo: desk@example.org\r\nSubject: New program\r\n\r\n"
    "first line\r\n.\r\n.leading dot\r\nlast line\r\n";

// Fields in order: envelope sender, envelope recipient, message data.
SmtpMessage Message(std::string to = "desk@example.org") {
    return {"ann@example.com", std::move(to), kData};
}

TEST(SmtpClient, DeliversTheEnvelopeAndTheMessageByteForByte) {
    support::TempFolder home;
    support::SmtpTestServer server(home.path());
    ASSERT_TRUE(server.Ready());
    SmtpClient client;
    std::size_t sent = 0;
    // The empty fourth argument leaves the cancel hook unset, and the fifth totals the bytes
    // reported sent.
    const SmtpResult r = client.Send({"127.0.0.1", server.Port(), "", ""}, Message(), 10s, {},
                                     [&](std::size_t n) { sent += n; });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.code, 0);
    // The total equals the message's own size, so the dots added for stuffing are not counted.
    EXPECT_EQ(sent, kData.size());
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "ann@example.com");
    EXPECT_EQ(mails[0].to, "desk@example.org");
    // The lone "." did not end the data early, and the stuffing is undone on arrival.
    EXPECT_EQ(mails[0].content, kData);
}

TEST(SmtpClient, SignsOnOnlyWithLoginAndPassword) {
    // AUTH is tried only when both login and password are non-empty. With either one empty, the
    // mail goes unauthenticated and the server still takes it.
    struct Case {
        const char* name;
        std::string login, password;
        bool ok;
        std::size_t attempts;
    } cases[] = {
        {"right credentials", "ann", "s3cret", true, 1},
        {"wrong password", "ann", "nope", false, 1},
        {"empty password: no AUTH", "ann", "", true, 0},
        {"empty login: no AUTH", "", "s3cret", true, 0},
    };
    for (const Case& c : cases) {
        support::TempFolder home;
        support::SmtpTestServer server(home.path(), {.login = "ann", .password = "s3cret"});
        ASSERT_TRUE(server.Ready());
        SmtpClient client;
        const SmtpResult r =
            client.Send({"127.0.0.1", server.Port(), c.login, c.password}, Message(), 10s);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
        EXPECT_EQ(server.AuthAttempts().size(), c.attempts) << c.name;
        if (c.ok && c.attempts > 0) {
            ASSERT_EQ(server.Mails().size(), 1u) << c.name;
            EXPECT_EQ(server.Mails()[0].login, "ann") << c.name;
        }
        if (!c.ok) {
            EXPECT_TRUE(server.Mails().empty()) << c.name;
            // Even on failure, the password never appears in the error text.
            EXPECT_EQ(r.error.find(c.password), std::string::npos) << c.name;
        }
    }
}

TEST(SmtpClient, UsesStartTlsWhereOffered) {
    support::TempFolder home;
    support::SmtpServerOptions options;
    options.startTls = true;
    options.login = "ann";
    options.password = "s3cret";
    support::SmtpTestServer server(home.path(), options);
    ASSERT_TRUE(server.Ready());
    SmtpClient client;
    // A loopback relay with a self-signed certificate is taken.
    const SmtpResult r = client.Send({"127.0.0.1", server.Port(), "ann", "s3cret"}, Message(), 10s);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(server.Mails().size(), 1u);
    // tls is recorded by the server, which shows the upgrade really happened before the mail was
    // sent.
    EXPECT_TRUE(server.Mails()[0].tls);
    EXPECT_EQ(server.Mails()[0].login, "ann");
}

// A relay without STARTTLS still gets the password, after the warning; one with STARTTLS, a
// send without a password and, by default, a relay on this machine get none.
TEST(SmtpClient, WarnsBeforeAPasswordGoesInClear) {
    const std::string warning =
        "The connection to 127.0.0.1 is not encrypted: the password is sent in clear.";
    struct Case {
        const char* name;
        bool startTls;
        std::string password;
        bool exempt;
        std::vector<std::string> warnings;
    } cases[] = {
        {"plain", false, "s3cret", false, {warning}},
        {"plain on this machine", false, "s3cret", true, {}},
        {"no password", false, "", false, {}},
        {"starttls", true, "s3cret", false, {}},
    };
    for (const Case& c : cases) {
        support::TempFolder home;
        support::SmtpTestServer server(
            home.path(), {.login = "ann", .password = "s3cret", .startTls = c.startTls});
        ASSERT_TRUE(server.Ready());
        std::vector<std::string> warnings;
        SmtpServer to{"127.0.0.1", server.Port(), "ann", c.password};
        // With the exemption on, a relay on this machine gets the password without a warning.
        to.plainLoginLoopbackExempt = c.exempt;
        // Collects each warning; only the plain case expects one, and exactly one.
        to.onPlainLogin = [&](const std::string& w) { warnings.push_back(w); };
        SmtpClient client;
        const SmtpResult r = client.Send(to, Message(), 10s);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(server.Mails().size(), 1u) << c.name;
        EXPECT_EQ(warnings, c.warnings) << c.name;
    }
}

TEST(SmtpClient, ReportsARefusedRecipientAndAnUnreachableServer) {
    support::TempFolder home;
    support::SmtpServerOptions options;
    options.refuseRecipient = "nobody";
    support::SmtpTestServer server(home.path(), options);
    ASSERT_TRUE(server.Ready());
    SmtpClient client;
    const SmtpResult refused =
        client.Send({"127.0.0.1", server.Port(), "", ""}, Message("nobody@example.org"), 10s);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.code, 0);
    // replyCode keeps the server's own 550, while connected tells a refusal apart from an
    // unreachable server.
    EXPECT_EQ(refused.replyCode, 550);
    EXPECT_TRUE(refused.connected);
    EXPECT_TRUE(server.Mails().empty());

    const SmtpResult closed =
        client.Send({"127.0.0.1", support::ClosedPort(), "", ""}, Message(), 10s);
    EXPECT_FALSE(closed.ok);
    EXPECT_FALSE(closed.connected);
    EXPECT_FALSE(closed.error.empty());

    // The client is not left in a bad state by either.
    EXPECT_TRUE(client.Send({"127.0.0.1", server.Port(), "", ""}, Message(), 10s).ok);
}

TEST(SmtpClient, EndsPromptlyOnAbortOrTimeOutWhileTheServerStalls) {
    support::TempFolder home;
    support::SmtpServerOptions options;
    options.stallData = true;
    support::SmtpTestServer server(home.path(), options);
    ASSERT_TRUE(server.Ready());
    SmtpClient client;

    // Aborts from another thread 500 ms in, while the server stalls during the data and long
    // before the 30 s deadline.
    std::thread presser([&] {
        std::this_thread::sleep_for(500ms);
        client.Abort();
    });
    auto start = std::chrono::steady_clock::now();
    const SmtpResult aborted = client.Send({"127.0.0.1", server.Port(), "", ""}, Message(), 30s);
    presser.join();
    EXPECT_TRUE(aborted.aborted);
    EXPECT_FALSE(aborted.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    start = std::chrono::steady_clock::now();
    // A 1 s deadline ends this send as a timeout. aborted stays false, so the earlier Abort did
    // not carry over.
    const SmtpResult timedOut = client.Send({"127.0.0.1", server.Port(), "", ""}, Message(), 1s);
    EXPECT_FALSE(timedOut.ok);
    EXPECT_FALSE(timedOut.aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

    // A cancel hook that is already set ends the send before it starts.
    const SmtpResult cancelled =
        client.Send({"127.0.0.1", server.Port(), "", ""}, Message(), 30s, [] { return true; });
    EXPECT_TRUE(cancelled.aborted);
}

}  // namespace
}  // namespace platform::net
