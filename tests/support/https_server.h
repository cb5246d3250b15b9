#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace support {

// An HTTPS server (Python's, run by /usr/bin/python3) on 127.0.0.1 and a free port, with a
// self-signed certificate for 127.0.0.1 written to `certificates`. It answers "secure page",
// and a path starting with "/redirect" with a 307 to `redirect` that sets a cookie.
class HttpsServer {
  public:
    HttpsServer(std::filesystem::path certificates, std::string redirect);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    std::uint16_t Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The certificate a client must trust to take the server as genuine.
    std::filesystem::path Certificate() const { return certificates_ / "server.crt"; }

  private:
    void Stop();

    std::filesystem::path certificates_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace support
