#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/peer_process.h"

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

    std::uint16_t Port() const { return peer_->Port(); }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(Port()) + path;
    }
    // The certificate a client must trust to take the server as genuine.
    std::filesystem::path Certificate() const { return certificates_ / "server.crt"; }

  private:
    std::filesystem::path certificates_;
    std::unique_ptr<PeerProcess> peer_;
};

}  // namespace support
