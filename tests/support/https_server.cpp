#include "support/https_server.h"

#include <vector>

namespace support {

HttpsServer::HttpsServer(std::filesystem::path certificates, std::string redirect)
    : certificates_(std::move(certificates)) {
    std::filesystem::create_directories(certificates_);
    const std::string script =
        (std::filesystem::path(TARVOLEN_TEST_DATA).parent_path() / "support" / "https_server.py")
            .string();
    peer_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{"/usr/bin/python3", script, "--cert-dir", certificates_.string(),
                                 "--redirect", redirect},
        "HTTPS server");
}

HttpsServer::~HttpsServer() = default;

}  // namespace support
