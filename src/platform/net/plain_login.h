#pragma once

#include <string>

namespace platform::net {

// Whether a password about to go to `host` over a connection without TLS is told to the
// user first: always, except for this machine while loopbackExempt holds.
bool WarnsOfPlainLogin(const std::string& host, bool loopbackExempt);

// The status line's text for it.
std::string PlainLoginWarning(const std::string& host);

}  // namespace platform::net
