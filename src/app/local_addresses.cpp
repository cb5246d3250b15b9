#include "app/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace app {

std::vector<std::string> ListLocalIPv4() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        if ((a->ifa_flags & IFF_LOOPBACK) != 0 || (a->ifa_flags & IFF_UP) == 0)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

namespace {

// The text from the second-last "." to the end, empty when there are fewer than two.
std::string LastTwoParts(const std::string& address) {
    const auto last = address.rfind('.');
    if (last == std::string::npos || last == 0)
        return {};
    const auto before = address.rfind('.', last - 1);
    if (before == std::string::npos)
        return {};
    return address.substr(before);
}

}  // namespace

std::vector<std::string> OrderLocalAddresses(std::vector<std::string> addresses) {
    for (std::size_t i = addresses.size(); i-- > 0;) {
        if (addresses[i] == "192.168.0.1") {
            addresses.erase(addresses.begin() + static_cast<long>(i));
        } else if (LastTwoParts(addresses[i]) == ".0.1") {
            std::string moved = std::move(addresses[i]);
            addresses.erase(addresses.begin() + static_cast<long>(i));
            addresses.push_back(std::move(moved));
        }
    }
    addresses.emplace_back();
    addresses.emplace_back("0.0.0.0");
    return addresses;
}

}  // namespace app
