#include "platform/net/loopback_host.h"

#include <algorithm>

#include "platform/text/ascii_case.h"

namespace platform::net {

bool IsLoopbackHost(const std::string& host) {
    if (EqualsNoCase(host, "localhost") || host == "::1" || host == "[::1]")
        return true;
    return host.rfind("127.", 0) == 0 && std::all_of(host.begin(), host.end(), [](char c) {
               return c == '.' || (c >= '0' && c <= '9');
           });
}

}  // namespace platform::net
