#pragma once

#include <chrono>
#include <string>

#include "engine/clients/http_clients.h"
#include "product/editor/link_check.h"

namespace engine {

// The link check's requests: a HEAD request on a fresh `HTTPLinks` for each link, under the
// watchdog. A link is dead when the request fails, the reply's status is 400 or above, a
// redirect leads outside http and https or past the hop limit, or any hop's Location names
// a missing page.
class HttpLinksChecker : public product::ILinkChecker {
  public:
    static constexpr int kMaxHops = 10;

    HttpLinksChecker(HttpClients& clients, HttpRunState& state, platform::net::HttpProxy proxy,
                     std::chrono::milliseconds watchdog = std::chrono::milliseconds(60000));

    bool CheckLink(const std::string& url) override;

  private:
    HttpClients& clients_;
    HttpRunState& state_;
    platform::net::HttpProxy proxy_;
    std::chrono::milliseconds watchdog_;
};

}  // namespace engine
