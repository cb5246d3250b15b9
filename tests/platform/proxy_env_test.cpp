#include "platform/proxy_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace platform {
namespace {

EnvironmentReader FakeEnvironment(std::map<std::string, std::string> vars) {
    return [vars](const std::string& name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end())
            return std::nullopt;
        return it->second;
    };
}

TEST(ProxyHostPort, KeepsOnlyHostAndPort) {
    struct Case {
        const char* value;
        const char* hostPort;
    };
    const Case cases[] = {
        {"host:8080", "host:8080"},
        {"http://host:8080/", "host:8080"},
        {"HTTP://proxy.lan:3128", "proxy.lan:3128"},
        {"http://user:secret@host:8080/", "host:8080"},
        {"socks5://u@h:1080", "h:1080"},
        {"  10.0.0.1:80  ", "10.0.0.1:80"},
        {"http://[::1]:8080/path?x", "[::1]:8080"},
        {"host", "host"},
        {"", ""},
        {"   ", ""},
        {"http://", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProxyHostPort(c.value), c.hostPort) << c.value;
}

TEST(SystemProxy, ReadsTheProxyEnvironment) {
    struct Case {
        std::map<std::string, std::string> vars;
        const char* http;
        const char* ftp;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{{"http_proxy", "host:8080"}}, "host:8080", ""},
        {{{"HTTP_PROXY", "http://h1:80/"}, {"FTP_PROXY", "ftp://h2:21"}}, "h1:80", "h2:21"},
        {{{"http_proxy", "http://lower:1"}, {"HTTP_PROXY", "http://upper:2"}}, "lower:1", ""},
        {{{"ftp_proxy", "h2:21"}, {"FTP_PROXY", "other:9"}}, "", "h2:21"},
        // A set but empty lower-case name leaves the upper-case one to speak.
        {{{"http_proxy", ""}, {"HTTP_PROXY", "upper:2"}}, "upper:2", ""},
        {{{"https_proxy", "secure:443"}}, "", ""},
    };
    for (const Case& c : cases) {
        const EnvironmentReader env = FakeEnvironment(c.vars);
        EXPECT_EQ(GetSystemHttpProxy(env), c.http);
        EXPECT_EQ(GetSystemFtpProxy(env), c.ftp);
    }
}

TEST(SystemProxy, ProcessEnvironmentIsTheDefault) {
    const char* name = "TARVOLEN_PROXY_TEST_VARIABLE";
    ::setenv(name, "value", 1);
    EXPECT_EQ(ProcessEnvironment()(name), "value");
    ::unsetenv(name);
    EXPECT_EQ(ProcessEnvironment()(name), std::nullopt);
}

}  // namespace
}  // namespace platform
