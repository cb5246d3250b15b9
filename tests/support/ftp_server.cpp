#include "support/ftp_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern char** environ;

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
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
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
    if (options_.writeLimit > 0)
        args.insert(args.end(), {"--write-limit", std::to_string(options_.writeLimit)});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The server logs every command; the tests say what matters.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = ::posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdinFd_ = in[1];
    if (rc != 0) {
        ::close(out[0]);
        ::close(stdinFd_);
        throw std::runtime_error("the FTP server could not be started");
    }

    // Wait for "PORT n".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (line.rfind("PORT ", 0) != 0) {
        Stop();
        throw std::runtime_error("the FTP server did not come up: " + line);
    }
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
}

FtpServer::~FtpServer() {
    Stop();
}

void FtpServer::Stop() {
    if (stdinFd_ >= 0) {
        ::close(stdinFd_);
        stdinFd_ = -1;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

}  // namespace support
