#pragma once

#include <string>

namespace platform::net {

// True for "localhost", "127.x.x.x" and "::1": a relay on this machine.
bool IsLoopbackHost(const std::string& host);

}  // namespace platform::net
