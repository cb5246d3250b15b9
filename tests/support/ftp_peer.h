#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

// The server end of FTP control connections on 127.0.0.1 and a free port: it greets each
// connection (or stays silent) and records every byte a client sends.
class FtpPeer {
  public:
    // An empty greeting: the peer accepts and never says anything.
    explicit FtpPeer(std::string greeting = "220 Test FTP ready.\r\n");
    ~FtpPeer();
    FtpPeer(const FtpPeer&) = delete;
    FtpPeer& operator=(const FtpPeer&) = delete;

    std::uint16_t Port() const { return port_; }
    int Connections() const { return connections_.load(); }
    std::string Received() const;

  private:
    void Serve();

    std::string greeting_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
std::uint16_t ClosedPort();

}  // namespace support
