#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace platform::net {

// Where an FTP connection goes. With a proxy host the connection is opened to the proxy,
// which then stands for the server.
struct FtpEndpoint {
    std::string host;
    int port = 21;
    std::string proxyHost;  // empty: direct
    int proxyPort = 0;
};

struct FtpConnectResult {
    bool connected = false;  // the server greeted with a 220 reply
    bool aborted = false;
    bool timedOut = false;
    std::string greeting;  // the server's first reply line
    std::string error;     // empty when connected
};

// An FTP client for the control connection. Abort may be called from any thread and ends the
// call in progress within a few milliseconds.
class FtpClient {
  public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Opens the connection and reads the server's greeting, then closes it again: no login,
    // no command is sent. cancelled is asked throughout; true ends it like Abort.
    FtpConnectResult Connect(const FtpEndpoint& endpoint, std::chrono::milliseconds timeout,
                             const std::function<bool()>& cancelled = {});

    void Abort();
    bool Busy() const { return busy_.load(); }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> busy_{false};
};

}  // namespace platform::net
