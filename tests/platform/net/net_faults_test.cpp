// The HTTP, SMTP and FTP clients against servers that misbehave on the wire: every fault ends
// the call with an error, well within its deadline.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/ftp_client.h"
#include "platform/net/http_client.h"
#include "platform/net/smtp_client.h"

namespace {

using namespace std::chrono_literals;
using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResult;

// A loopback server that hands every connection to a script of raw bytes.
class RawServer {
  public:
    using Script = std::function<void(int fd, const std::atomic<bool>& stopping)>;

    // Starts the acceptor thread at once, so a client may connect as soon as the constructor
    // returns. Each accepted connection runs the script on its own thread, with the socket and the
    // shared stopping flag.
    explicit RawServer(Script script) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // addr is zeroed, so sin_port is 0 and the kernel picks a free port. getsockname then
        // reads that port back, so several servers can run without fixed ports.
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 16) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                // Blocks until a client connects. The destructor's shutdown of the listening
                // socket makes this call fail, and that failure ends the loop.
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0 || stopping_)
                    break;
                // The lock guards fds_ and connections_, which the destructor walks after joining
                // this thread.
                std::lock_guard lock(mutex_);
                fds_.push_back(fd);
                connections_.emplace_back([this, fd] { script_(fd, stopping_); });
            }
        });
    }
    // The order matters. Stop accepting first so no thread is added while the lists are walked.
    // Then shut each connection down so scripts blocked in recv or send return, join them, and
    // only then close the descriptors they were still using.
    ~RawServer() {
        stopping_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (const int fd : fds_)
            ::shutdown(fd, SHUT_RDWR);
        for (std::thread& t : connections_)
            t.join();
        for (const int fd : fds_)
            ::close(fd);
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    Script script_;
    int listen_ = -1;
    int port_ = 0;
    // Set by the destructor. Scripts that loop poll it so that their threads can be joined.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<std::thread> connections_;
};

// Reads up to the end of the request's headers.
void ReadRequest(int fd) {
    // Loops until the blank line that ends the headers. A closed or failed socket ends it early
    // and silently, and any request body is left unread.
    std::string got;
    char buf[1024];
    while (got.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL keeps a send to a vanished peer from raising SIGPIPE, so the call fails
        // with -1 instead. The false result then tells the caller the peer is gone.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Promises 100000 body bytes, sends only 3000, then ends the connection, so the client sees a body
// cut short.
void ResetMidBody(int fd, const std::atomic<bool>&) {
    ReadRequest(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(3000, 'x'));
    const linger abortive{1, 0};  // close with a reset, not a clean end
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::shutdown(fd, SHUT_RDWR);
}

// Claims a 1000000000-byte body and trickles 16 bytes every 20 ms, about 800 bytes a second. Data
// keeps arriving, so only the request's overall timeout can end it, hence the timedOut check.
void NeverEnds(int fd, const std::atomic<bool>& stopping) {
    ReadRequest(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n");
    while (!stopping && SendAll(fd, std::string(16, 'x')))
        std::this_thread::sleep_for(20ms);  // always a little: no low-speed rule saves us
}

// With no Content-Length and Connection: close, the body runs until the socket closes. 16384
// blocks of 64 KiB make 1 GiB, against the test's 1 MiB cap on kept bytes, so the client has to
// stop after about 16 blocks.
void Huge(int fd, const std::atomic<bool>& stopping) {
    ReadRequest(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    const std::string block(64 * 1024, 'y');
    for (int i = 0; i < 16 * 1024 && !stopping; ++i)  // 1 GB, far past any cap
        if (!SendAll(fd, block))
            break;
}

// Answers up to 100 requests with a 302 whose Location differs by a counter each time.
// Content-Length: 0 leaves the connection reusable, and the test's maxRedirects of 20 is what ends
// the chain.
void RedirectLoop(int fd, const std::atomic<bool>& stopping) {
    for (int i = 0; i < 100 && !stopping; ++i) {
        ReadRequest(fd);
        if (!SendAll(fd, "HTTP/1.1 302 Found\r\nLocation: /loop?" + std::to_string(i) +
                             "\r\nContent-Length: 0\r\n\r\n"))
            break;
    }
}

// Replies with a first line that is not an HTTP status line and holds control bytes, then ends the
// connection.
void GarbageStatus(int fd, const std::atomic<bool>&) {
    ReadRequest(fd);
    SendAll(fd, "SMTP? \x01\x02 garbage here\r\nX: y\r\n\r\nbody");
    ::shutdown(fd, SHUT_RDWR);
}

// Holds the accepted connection without reading or writing, so the client waits until its own
// deadline.
void NeverAnswers(int, const std::atomic<bool>& stopping) {
    while (!stopping)  // the request is never even read
        std::this_thread::sleep_for(10ms);
}

// One row of the table: the server script, the request timeout, and the check the result must
// pass. The timeout also bounds how long the call may take, with one second added.
struct NetFault {
    const char* name;
    RawServer::Script script;
    std::chrono::milliseconds timeout;
    std::function<bool(const HttpResult&)> expected;
};

TEST(NetFaults, EachEndsWithItsErrorWithinItsDeadline) {
    const NetFault faults[] = {
        {"reset mid-body", ResetMidBody, 5000ms, [](const HttpResult& r) { return !r.ok; }},
        {"reply that never ends", NeverEnds, 1500ms,
         [](const HttpResult& r) { return !r.ok && r.timedOut; }},
        {"huge reply", Huge, 20000ms, [](const HttpResult& r) { return !r.ok && r.tooLarge; }},
        {"redirect loop", RedirectLoop, 5000ms, [](const HttpResult& r) { return !r.ok; }},
        {"garbage status line", GarbageStatus, 5000ms, [](const HttpResult& r) { return !r.ok; }},
        {"accepts, never answers", NeverAnswers, 1500ms,
         [](const HttpResult& r) { return !r.ok && r.timedOut; }},
    };
    // Each fault gets its own server and client. The server's destructor at the end of the
    // iteration joins its threads before the next fault starts.
    for (const NetFault& fault : faults) {
        RawServer server(fault.script);
        HttpClient client;
        HttpRequest request;
        request.url = server.Url("/loop");
        request.timeout = fault.timeout;
        // A 1 MiB cap on kept bytes, which Huge overruns.
        request.maxKeptBytes = 1 << 20;
        request.maxRedirects = 20;
        const auto start = std::chrono::steady_clock::now();
        const HttpResult result = client.Perform(request);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("[net fault] %-24s %6lld ms  %s\n", fault.name,
                    static_cast<long long>(took.count()), result.error.c_str());
        EXPECT_TRUE(fault.expected(result)) << fault.name << ": " << result.error;
        EXPECT_FALSE(result.error.empty()) << fault.name;
        // One second of slack over the timeout; for example, NeverEnds may take up to 2500 ms.
        EXPECT_LE(took, fault.timeout + 1000ms) << fault.name;
    }
}

// A line-based server that answers each command from a table and drops the connection, with
// no reply, at the first command that starts with `dropAt`.
RawServer::Script DropAt(std::string greeting,
                         std::vector<std::pair<std::string, std::string>> replies,
                         std::string dropAt) {
    // Captures by value, so the script owns copies of the greeting, table and drop prefix after
    // DropAt returns, and every connection thread reads those copies.
    return [=](int fd, const std::atomic<bool>&) {
        SendAll(fd, greeting);
        std::string pending;
        char buf[1024];
        for (;;) {
            // Takes one CRLF-terminated line at a time from pending and reads more only when no
            // whole line is left. Several commands arriving in one read are therefore each
            // answered.
            const std::size_t end = pending.find("\r\n");
            if (end == std::string::npos) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                pending.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            // The drop check comes before the table, so the matching command is never answered.
            // For example, dropAt "DATA" closes on DATA even though DATA has no row.
            if (line.rfind(dropAt, 0) == 0) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            std::string reply = "500 unknown\r\n";
            // Every row is checked and the last prefix match wins. A line that no row matches gets
            // 500.
            for (const auto& [command, answer] : replies)
                if (line.rfind(command, 0) == 0)
                    reply = answer;
            SendAll(fd, reply);
        }
    };
}

TEST(NetFaults, MailAndFtpServersThatDropMidCommandEndTheCallWithItsError) {
    const std::vector<std::pair<std::string, std::string>> smtp = {
        {"EHLO", "250-test\r\n250 OK\r\n"},
        {"HELO", "250 OK\r\n"},
        {"MAIL", "250 OK\r\n"},
        {"RCPT", "250 OK\r\n"},
    };
    for (const char* dropAt : {"MAIL", "RCPT", "DATA"}) {
        RawServer server(DropAt("220 test ESMTP\r\n", smtp, dropAt));
        platform::net::SmtpClient client;
        platform::net::SmtpMessage message;
        message.envelopeFrom = "ann@example.org";
        message.envelopeTo = "bob@example.org";
        message.data = "Subject: x\r\n\r\nbody\r\n";
        const auto start = std::chrono::steady_clock::now();
        // Empty login and password, so no sign-on step is involved. The 5000 ms deadline is
        // checked below with one second of slack.
        const auto result = client.Send({"127.0.0.1", server.Port(), "", ""}, message, 5000ms);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("[net fault] smtp drop at %-10s %6lld ms  %s\n", dropAt,
                    static_cast<long long>(took.count()), result.error.c_str());
        EXPECT_FALSE(result.ok) << dropAt;
        EXPECT_FALSE(result.error.empty()) << dropAt;
        EXPECT_LE(took, 6000ms) << dropAt;
    }

    // AUTH gets a 502, so a client that asks for TLS is told this server has none.
    const std::vector<std::pair<std::string, std::string>> ftp = {
        {"AUTH", "502 no TLS here\r\n"}, {"USER", "331 password please\r\n"},
        {"PASS", "230 welcome\r\n"},     {"PWD", "257 \"/\"\r\n"},
        {"TYPE", "200 OK\r\n"},
    };
    for (const char* dropAt : {"USER", "PASS", "PWD"}) {
        RawServer server(DropAt("220 test FTP\r\n", ftp, dropAt));
        platform::net::FtpClient client;
        platform::net::FtpOptions options;
        options.endpoint.host = "127.0.0.1";
        options.endpoint.port = server.Port();
        options.user = "ann";
        options.password = "s3cret";
        options.timeout = 5000ms;
        client.Configure(options);
        const auto start = std::chrono::steady_clock::now();
        const platform::net::FtpResult result = client.Login();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("[net fault] ftp drop at %-11s %6lld ms  %s\n", dropAt,
                    static_cast<long long>(took.count()), result.error.c_str());
        EXPECT_FALSE(result.ok()) << dropAt;
        EXPECT_FALSE(result.error.empty()) << dropAt;
        // The password must not show up in the error text, whichever command the server dropped
        // at.
        EXPECT_EQ(result.error.find("s3cret"), std::string::npos) << dropAt;
        EXPECT_LE(took, 6000ms) << dropAt;
    }
}

}  // namespace
