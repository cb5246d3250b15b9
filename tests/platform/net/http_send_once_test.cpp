// A kept connection that closes after a request was written: a GET goes out again on a new
// connection, a POST or a GET that carries fields never does.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/net/http_client.h"
#include "support/http_test_server.h"

namespace {

using platform::net::HttpClient;
using platform::net::HttpConnectionPool;
using platform::net::HttpMethod;
using platform::net::HttpRequest;
using platform::net::HttpResult;
using support::HttpTestServer;
using support::ScriptedReply;

// The first request to "/drop" is read and its connection closed without a reply; every
// other request is answered, on a connection kept open.
struct DroppingServer {
    HttpTestServer server;
    std::atomic<int> dropped{0};
    DroppingServer() {
        server.SetHandler([this](const support::RecordedRequest& r) {
            if (r.Path() == "/drop" && dropped.fetch_add(1) == 0) {
                ScriptedReply drop;
                drop.dropConnection = true;
                return drop;
            }
            return ScriptedReply::Text("reply to " + r.method);
        });
    }
    int Count(const std::string& method, const std::string& path) const {
        int n = 0;
        for (const auto& r : server.Requests())
            n += r.method == method && r.Path() == path ? 1 : 0;
        return n;
    }
};

HttpRequest RequestTo(const HttpTestServer& server, HttpMethod method, const std::string& path) {
    HttpRequest req;
    req.method = method;
    req.url = server.Url(path);
    if (method == HttpMethod::Post) {
        req.contentType = "application/x-www-form-urlencoded";
        req.body = "name=Super+Notes&version=2.1";
    }
    return req;
}

TEST(HttpSendOnce, AFormIsNeverSentAgainOnANewConnection) {
    struct Case {
        const char* name;
        HttpMethod method;
        bool pooled;  // a run's fresh clients share the pool's kept connections
        bool fields;  // the request says it carries a form's fields
        int arrivals;
        bool ok;
    };
    const Case cases[] = {
        {"POST on a kept connection of the pool", HttpMethod::Post, true, false, 1, false},
        {"POST on a client's own kept connection", HttpMethod::Post, false, false, 1, false},
        {"GET on a kept connection is sent again", HttpMethod::Get, true, false, 2, true},
        {"GET with fields on a kept connection of the pool", HttpMethod::Get, true, true, 1, false},
        {"GET with fields on a client's own kept connection", HttpMethod::Get, false, true, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DroppingServer peer;
        auto pool = std::make_shared<HttpConnectionPool>();
        HttpClient own;
        auto perform = [&](const HttpRequest& req) {
            if (!c.pooled)
                return own.Perform(req);
            HttpClient fresh(pool);
            return fresh.Perform(req);
        };
        // The connection the first request leaves open carries the second.
        ASSERT_TRUE(perform(RequestTo(peer.server, HttpMethod::Get, "/form")).ok);
        HttpRequest drop = RequestTo(peer.server, c.method, "/drop");
        drop.carriesFields = c.fields;
        const HttpResult r = perform(drop);
        const std::string word = c.method == HttpMethod::Post ? "POST" : "GET";
        EXPECT_EQ(peer.Count(word, "/drop"), c.arrivals);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.notRepeated, !c.ok);
        if (!c.ok) {
            EXPECT_EQ(r.error, "The connection closed before the site replied");
        } else {
            EXPECT_EQ(r.body, "reply to GET");
            EXPECT_EQ(peer.server.ConnectionCount(), 2u) << "sent again on a new connection";
        }
        // The client goes on normally afterwards, on a new connection.
        EXPECT_TRUE(perform(RequestTo(peer.server, HttpMethod::Post, "/after")).ok);
        EXPECT_EQ(peer.Count("POST", "/after"), 1);
    }
}

}  // namespace
