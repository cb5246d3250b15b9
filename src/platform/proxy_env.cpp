#include "platform/proxy_env.h"

#include <cstdlib>
#include <initializer_list>

namespace platform {
namespace {

std::string FirstProxySet(const EnvironmentReader& env, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const std::optional<std::string> value = env(name);
        if (!value)
            continue;
        std::string hostPort = ProxyHostPort(*value);
        if (!hostPort.empty())
            return hostPort;
    }
    return {};
}

}  // namespace

EnvironmentReader ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    };
}

std::string GetSystemHttpProxy(const EnvironmentReader& env) {
    return FirstProxySet(env, {"http_proxy", "HTTP_PROXY"});
}

std::string GetSystemFtpProxy(const EnvironmentReader& env) {
    return FirstProxySet(env, {"ftp_proxy", "FTP_PROXY"});
}

std::string ProxyHostPort(std::string_view value) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = value.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    value = value.substr(first, value.find_last_not_of(blanks) - first + 1);
    if (const std::size_t scheme = value.find("://"); scheme != std::string_view::npos) {
        value.remove_prefix(scheme + 3);
    }
    value = value.substr(0, value.find_first_of("/?#"));
    if (const std::size_t at = value.rfind('@'); at != std::string_view::npos) {
        value.remove_prefix(at + 1);
    }
    return std::string(value);
}

}  // namespace platform
