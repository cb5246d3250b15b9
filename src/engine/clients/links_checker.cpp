#include "engine/clients/links_checker.h"

#include <utility>

namespace engine {

HttpLinksChecker::HttpLinksChecker(HttpClients& clients, HttpRunState& state,
                                   platform::net::HttpProxy proxy,
                                   std::chrono::milliseconds watchdog)
    : clients_(clients), state_(state), proxy_(std::move(proxy)), watchdog_(watchdog) {}

bool HttpLinksChecker::CheckLink(const std::string& url) {
    clients_.RecreateHTTPLinks();
    state_.LinkAlive.store(true);

    HttpCall call;
    call.method = platform::net::HttpMethod::Head;
    call.url = url;
    call.proxy = proxy_;
    call.watchdog = watchdog_;
    call.maxRedirects = kMaxHops;
    // Each hop's Location passes the links client's redirect rule on the way.
    const platform::net::HttpResult result = clients_.HTTPLinks.Request(call);
    if (!result.ok || result.statusCode >= 400)
        state_.LinkAlive.store(false);
    return state_.LinkAlive.load();
}

}  // namespace engine
