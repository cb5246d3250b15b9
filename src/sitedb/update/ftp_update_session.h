#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/net/ftp_client.h"
#include "sitedb/update/downloader.h"

namespace sitedb {

// The update server and how to reach it.
struct UpdateServer {
    std::string Host;
    int Port = 21;
    std::string User;
    std::string Password;
    std::string ProxyHost;  // empty: direct
    int ProxyPort = 0;
    std::string CaFile;  // certificates trusted besides the system's
    std::chrono::milliseconds Timeout{15000};
    // The longest one transfer may last, however it moves (the whole update has its own
    // deadline, UpdateLimits::Deadline).
    std::chrono::milliseconds TransferDeadline{30 * 60 * 1000};
    // A server on this machine that refuses TLS gets its login without a warning.
    bool PlainLoginLoopbackExempt = true;
};

// The update's FTP session over an FTP client of its own, in passive mode.
class FtpUpdateSession : public IUpdateSession {
  public:
    explicit FtpUpdateSession(UpdateServer server);

    platform::net::FtpResult Connect(const std::string& localAddress) override;
    platform::net::FtpResult Login() override;
    platform::net::FtpResult Download(const std::string& remoteName,
                                      const std::filesystem::path& local,
                                      const platform::net::FtpProgress& progress,
                                      std::int64_t maxBytes) override;
    bool Connected() const override { return client_.LoggedIn(); }
    void Quit() override { client_.Quit(); }
    void Abort() override { client_.Abort(); }
    void SetCancelled(std::function<bool()> cancelled) override {
        cancelled_ = std::move(cancelled);
    }
    void SetPlainLoginNotice(std::function<void(const std::string&)> notice) override {
        plainLoginNotice_ = std::move(notice);
    }

  private:
    platform::net::FtpEndpoint Endpoint() const;

    UpdateServer server_;
    std::string localAddress_;
    std::function<bool()> cancelled_;
    std::function<void(const std::string&)> plainLoginNotice_;
    platform::net::FtpClient client_;
};

}  // namespace sitedb
