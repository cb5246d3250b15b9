#pragma once

#include <string>
#include <vector>

namespace app {

// The machine's IPv4 addresses in dotted form, loopback left out.
std::vector<std::string> ListLocalIPv4();

// The order in which connections try the local addresses: "192.168.0.1" dropped, addresses
// ending in ".0.1" moved to the end, then an empty entry and "0.0.0.0".
std::vector<std::string> OrderLocalAddresses(std::vector<std::string> addresses);

}  // namespace app
