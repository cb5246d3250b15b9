#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// A test peer run as a child process (a Python server run by /usr/bin/python3): it prints
// "PORT n" on its first line once it listens, and ends when its standard input closes or it
// is sent SIGTERM. Started in the constructor, which throws with `what` in the message when
// the peer does not come up within 15 seconds; stopped with the object. What it prints after
// its first line is kept for `Output` only when `keepOutput` is set (the reader must then
// read it, or a talkative peer blocks on a full pipe).
class PeerProcess {
  public:
    PeerProcess(std::vector<std::string> args, const std::string& what, bool keepOutput = false);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    std::uint16_t Port() const { return port_; }
    // Everything the peer printed so far, its "PORT" line included.
    const std::string& Output();
    void Stop();

  private:
    bool Read(int ms);

    pid_t pid_ = -1;
    int stdin_ = -1;
    int out_ = -1;
    std::uint16_t port_ = 0;
    std::string output_;
};

}  // namespace support
