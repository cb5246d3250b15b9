#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads one environment variable; nothing when it is not set. Tests pass their own.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;
EnvironmentReader ProcessEnvironment();

// The system's proxy for web requests, as "host:port"; empty when none is set. On this
// platform the system setting is the proxy environment ("http_proxy", then "HTTP_PROXY").
std::string GetSystemHttpProxy(const EnvironmentReader& env = ProcessEnvironment());
// The same for FTP ("ftp_proxy", then "FTP_PROXY").
std::string GetSystemFtpProxy(const EnvironmentReader& env = ProcessEnvironment());

// A proxy address as "host:port": surrounding blanks, a scheme, credentials and anything from
// the first "/" on are dropped.
std::string ProxyHostPort(std::string_view value);

}  // namespace platform
