#include "platform/address_order.h"

namespace platform {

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

void DemoteRouterAddresses(std::vector<std::string>& addresses) {
    for (std::size_t i = addresses.size(); i-- > 0;) {
        if (addresses[i] == "192.168.0.1") {
            addresses.erase(addresses.begin() + static_cast<long>(i));
        } else if (LastTwoParts(addresses[i]) == ".0.1") {
            std::string moved = std::move(addresses[i]);
            addresses.erase(addresses.begin() + static_cast<long>(i));
            addresses.push_back(std::move(moved));
        }
    }
}

}  // namespace platform
