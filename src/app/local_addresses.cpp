#include "app/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "platform/address_order.h"

namespace app {

std::vector<std::string> ListLocalIPv4() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    // A failing getifaddrs gives an empty list and nothing to free.
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        // Interfaces that are down are left out as well as loopback.
        if ((a->ifa_flags & IFF_LOOPBACK) != 0 || (a->ifa_flags & IFF_UP) == 0)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        // An address inet_ntop cannot convert is skipped.
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

std::vector<std::string> OrderLocalAddresses(std::vector<std::string> addresses) {
    platform::DemoteRouterAddresses(addresses);
    addresses.emplace_back();
    addresses.emplace_back("0.0.0.0");
    return addresses;
}

}  // namespace app
