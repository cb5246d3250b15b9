#include "support/peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace support {

PeerProcess::PeerProcess(std::vector<std::string> args, const std::string& what, bool keepOutput) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw std::runtime_error("pipe");
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The peers log every command; the tests say what matters.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    out_ = out[0];
    if (rc != 0) {
        pid_ = -1;
        Stop();
        throw std::runtime_error("the " + what + " could not be started");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (output_.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Read(static_cast<int>(left.count())))
            break;
    }
    if (output_.rfind("PORT ", 0) != 0) {
        const std::string said = output_;
        Stop();
        throw std::runtime_error("the " + what + " did not come up: " + said);
    }
    port_ = static_cast<std::uint16_t>(std::stoi(output_.substr(5)));
    if (!keepOutput) {
        ::close(out_);
        out_ = -1;
    }
}

PeerProcess::~PeerProcess() {
    Stop();
}

const std::string& PeerProcess::Output() {
    while (out_ >= 0 && Read(0)) {
    }
    return output_;
}

void PeerProcess::Stop() {
    if (stdin_ >= 0) {
        ::close(stdin_);
        stdin_ = -1;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (out_ >= 0) {
        Output();
        ::close(out_);
        out_ = -1;
    }
}

bool PeerProcess::Read(int ms) {
    pollfd fd{out_, POLLIN, 0};
    if (::poll(&fd, 1, ms) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

}  // namespace support
