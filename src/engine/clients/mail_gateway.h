#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/http_client.h"

namespace engine {

// What goes to the web mail gateway. Both of its users put the address the message is for
// into "From" and the product's address into "To".
struct GatewayMail {
    std::string From;
    std::string To;
    std::string FromName;
    std::string Subject;
    std::string Message;
};

// The form body: the fields in their order, every value form-urlencoded.
std::string BuildGatewayBody(const GatewayMail& mail);

struct GatewayAddress {
    std::string Url;      // the form's target
    std::string Referer;  // the form's page
};

// The gateway's addresses on the host of the install settings ("https://" kept, "http://"
// otherwise). Empty when no host is set: the gateway is unavailable.
GatewayAddress GatewayAddressOf(const std::string& host);

struct GatewayPost {
    std::string Host;
    GatewayMail Mail;
    platform::net::HttpProxy Proxy;
    std::chrono::milliseconds Timeout{60000};
    // Ends the post when, over this window, fewer bytes a second than the rate moved; 0 = off.
    std::chrono::seconds StallLimit{0};
    std::int64_t StallBytesPerSecond = 1;
    std::string Agent;
    // Asked throughout the post: true ends it.
    std::function<bool()> Cancelled;
    std::function<void(std::size_t)> OnSent;
    std::function<void(std::size_t)> OnReceived;
};

// Posts one mail through the gateway on a fresh client (no cookies of any site). The reply
// page is in the result's body; the caller judges the status. A missing host gives a result
// that is not ok, with an error text and no request sent.
platform::net::HttpResult PostMailGateway(platform::net::HttpClient& client,
                                          const GatewayPost& post);

}  // namespace engine
