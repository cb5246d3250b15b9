#include "support/ftp_server.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace support {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::filesystem::path ScriptPath() {
    return std::filesystem::path(TARVOLEN_TEST_DATA).parent_path() / "support" / "ftp_server.py";
}

}  // namespace

bool FtpServerAvailable() {
    return ::access(kPython, X_OK) == 0 &&
           std::system("/usr/bin/python3 -c 'import pyftpdlib' >/dev/null 2>&1") == 0;
}

FtpServer::FtpServer(Options options) : options_(std::move(options)) {
    std::vector<std::string> args = {
        kPython,  ScriptPath().string(), "--root",     options_.root.string(),
        "--user", options_.user,         "--password", options_.password,
        "--perm", options_.permissions};
    if (options_.tls) {
        std::filesystem::create_directories(options_.tlsDir);
        args.insert(args.end(), {"--tls-dir", options_.tlsDir.string()});
    }
    for (const std::string& name : options_.endless)
        args.insert(args.end(), {"--endless", name});
    if (!options_.endless.empty())
        args.insert(args.end(), {"--stated-size", std::to_string(options_.statedSize)});
    for (const std::string& fault : options_.storeFaults)
        args.insert(args.end(), {"--store-fault", fault});
    if (options_.refuseRename)
        args.emplace_back("--refuse-rename");
    if (options_.writeLimit > 0)
        args.insert(args.end(), {"--write-limit", std::to_string(options_.writeLimit)});
    peer_ = std::make_unique<PeerProcess>(std::move(args), "FTP server");
}

FtpServer::~FtpServer() = default;

}  // namespace support
