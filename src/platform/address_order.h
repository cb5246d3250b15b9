#pragma once

#include <string>
#include <vector>

namespace platform {

// The local-address rule every connection list shares: "192.168.0.1" is dropped and addresses
// ending in ".0.1" (routers, most often) move to the end, the last found first.
void DemoteRouterAddresses(std::vector<std::string>& addresses);

}  // namespace platform
