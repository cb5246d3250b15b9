#include "engine/clients/mail_gateway.h"

#include "engine/clients/http_clients.h"
#include "platform/text/ascii_case.h"
#include "platform/text/text_encode.h"

namespace engine {

std::string BuildGatewayBody(const GatewayMail& mail) {
    auto enc = [](const std::string& v) { return platform::UrlEncode(v, false); };
    return "From=" + enc(mail.From) + "&To=" + enc(mail.To) + "&FromName=" + enc(mail.FromName) +
           "&Subject=" + enc(mail.Subject) + "&Message=" + enc(mail.Message);
}

GatewayAddress GatewayAddressOf(const std::string& host) {
    std::string base = host;
    while (!base.empty() && (base.back() == ' ' || base.back() == '/'))
        base.pop_back();
    while (!base.empty() && base.front() == ' ')
        base.erase(0, 1);
    if (base.empty())
        return {};
    if (!platform::StartsWithNoCase(base, "http://") &&
        !platform::StartsWithNoCase(base, "https://"))
        base = "http://" + base;
    if (base.find("://") + 3 >= base.size())
        return {};
    return {base + "/cgi-bin/mail.cgi", base + "/sendmail.htm"};
}

platform::net::HttpResult PostMailGateway(platform::net::HttpClient& client,
                                          const GatewayPost& post) {
    const GatewayAddress address = GatewayAddressOf(post.Host);
    if (address.Url.empty()) {
        platform::net::HttpResult none;
        none.error = none.reason = "No mail gateway is set up";
        return none;
    }
    platform::net::HttpRequest req;
    req.method = platform::net::HttpMethod::Post;
    req.url = address.Url;
    req.referer = address.Referer;
    const HttpClientSettings fresh = FreshClientSettings();
    req.agent = post.Agent.empty() ? fresh.agent : post.Agent;
    req.accept = fresh.accept;
    req.acceptLanguage = fresh.acceptLanguage;
    req.noCache = fresh.noCache;
    // The values are encoded, so the form type is always the right one.
    req.contentType = "application/x-www-form-urlencoded";
    req.body = BuildGatewayBody(post.Mail);
    req.proxy = post.Proxy;
    req.timeout = post.Timeout;
    req.lowSpeedTime = post.StallLimit;
    req.lowSpeedBytesPerSecond = post.StallBytesPerSecond;
    req.cancelled = post.Cancelled;
    req.maxKeptBytes = 4 * 1024 * 1024;
    if (post.OnSent)
        req.onSent = post.OnSent;
    std::string kept;
    req.onData = [&](const char* data, std::size_t size) {
        if (post.OnReceived)
            post.OnReceived(size);
        if (kept.size() + size > req.maxKeptBytes)
            return false;
        kept.append(data, size);
        return true;
    };
    platform::net::HttpResult result = client.Perform(req);
    result.body = std::move(kept);
    return result;
}

}  // namespace engine
