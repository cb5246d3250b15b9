#include "platform/net/plain_login.h"

#include "platform/net/loopback_host.h"

namespace platform::net {

bool WarnsOfPlainLogin(const std::string& host, bool loopbackExempt) {
    return !(loopbackExempt && IsLoopbackHost(host));
}

std::string PlainLoginWarning(const std::string& host) {
    return "The connection to " + host + " is not encrypted: the password is sent in clear.";
}

}  // namespace platform::net
