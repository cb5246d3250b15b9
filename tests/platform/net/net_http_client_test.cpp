/*
 * Drives HttpClient::Perform against local test servers that record each request, and checks both
 * what goes on the wire and what comes back in HttpResult. It covers request headers, and POST
 * bodies with their progress and streaming hooks. It covers redirect following, with the cookie
 * and body rules per hop and per host, as well as TLS trust and proxies. It also covers every way
 * a call can end early: Abort, a cancel hook, the deadline (which can be paused), the low-speed
 * rule and the kept-size cap. Finally it checks that clients sharing an HttpConnectionPool reuse a
 * connection but no cookies, and how ResolveLocation builds redirect targets.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/http_test_server.h"
#include "support/https_server.h"
#include "support/temp_folder.h"

using platform::net::HttpClient;
using platform::net::HttpMethod;
using platform::net::HttpRequest;
using platform::net::HttpResult;
using support::HttpTestServer;
using support::ScriptedReply;
using namespace std::chrono_literals;

namespace {

// Runs Perform on a thread, aborts it after `after`, and gives how long Perform took to
// return once aborted.
std::chrono::milliseconds AbortAfter(HttpClient& client, const HttpRequest& req,
                                     std::chrono::milliseconds after, HttpResult& result) {
    // The worker writes result, and the caller reads it only after join. finished tells whether
    // Perform returned before the abort, which would make the timing meaningless.
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        result = client.Perform(req);
        finished = true;
    });
    std::this_thread::sleep_for(after);
    EXPECT_FALSE(finished.load()) << "the request ended before the abort";
    // The clock starts at Abort, not at Perform, so the returned time is only how long the abort
    // took to land.
    auto start = std::chrono::steady_clock::now();
    client.Abort();
    worker.join();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

}  // namespace

TEST(HttpClient, GetSendsTheRequestHeadersAndKeepsTheReply) {
    HttpTestServer server;
    // The body holds a 0x1a byte to show bytes pass through unchanged. "hello", that byte and "
    // world" make the 12 bytes counted below.
    server.On("/page", ScriptedReply::Text("hello\x1a world", 201, "Created Fine"));
    HttpClient client;
    HttpRequest req;
    req.url = server.Url("/page?a=1");
    req.agent = "Agent/1.0";
    req.accept = "*/*";
    req.acceptLanguage = "en";
    req.noCache = true;
    req.referer = "http://example.test/form.htm";
    req.cookie = "a=1; b=2";
    HttpResult r = client.Perform(req);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.statusCode, 201);
    EXPECT_EQ(r.reason, "Created Fine");
    EXPECT_EQ(r.body, std::string("hello\x1a world"));
    EXPECT_EQ(r.bytesReceived, 12);
    ASSERT_EQ(server.RequestCount(), 1u);
    auto got = server.Requests()[0];
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.target, "/page?a=1");
    EXPECT_EQ(got.Header("User-Agent"), "Agent/1.0");
    EXPECT_EQ(got.Header("Accept"), "*/*");
    EXPECT_EQ(got.Header("Accept-Language"), "en");
    EXPECT_EQ(got.Header("Pragma"), "no-cache");
    EXPECT_EQ(got.Header("Referer"), "http://example.test/form.htm");
    EXPECT_EQ(got.Header("Cookie"), "a=1; b=2");
    EXPECT_FALSE(got.HasHeader("Accept-Encoding")) << "pages are saved as sent";
}

TEST(HttpClient, PostSendsTheBodyAndCountsItAndStreamsTheReply) {
    HttpTestServer server;
    server.On("/post", ScriptedReply::Text("stored"));
    HttpClient client;
    HttpRequest req;
    req.method = HttpMethod::Post;
    req.url = server.Url("/post");
    req.contentType = "application/x-www-form-urlencoded";
    // 100000 filler bytes plus "&q=a+b" make a 100006-byte body, and the onSent counts must add up
    // to exactly that.
    req.body = std::string(100000, 'x') + "&q=a+b";
    std::size_t sent = 0;
    std::string streamed;
    int docBegins = 0;
    req.onSent = [&](std::size_t n) { sent += n; };
    req.onDocBegin = [&] { ++docBegins; };
    // Returning true lets the transfer go on. With onData set, the reply goes to the hook and
    // r.body stays empty.
    req.onData = [&](const char* d, std::size_t n) {
        streamed.append(d, n);
        return true;
    };
    HttpResult r = client.Perform(req);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(sent, req.body.size());
    EXPECT_EQ(r.bytesSent, static_cast<std::int64_t>(req.body.size()));
    EXPECT_EQ(streamed, "stored");
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(docBegins, 1);
    auto got = server.Requests().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, req.body);
    EXPECT_EQ(got.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(got.HasHeader("Expect"));
}

TEST(HttpClient, RedirectHopsReportCookiesAndCarryThemOn) {
    HttpTestServer server;
    // Hop plan: /a sets sid=12 and sends to /b?x=1. /b sets id=1 and sends to the relative "c d",
    // which resolves against /b?x=1 to /c%20d.
    server.On("/a", ScriptedReply::Redirect("/b?x=1").SetCookie("sid=12; path=/"));
    server.On("/b", ScriptedReply::Redirect("c d").SetCookie("id=1"));
    server.On("/c%20d", ScriptedReply::Text("end"));
    HttpClient client;
    HttpRequest req;
    req.method = HttpMethod::Post;
    req.body = "k=v";
    req.url = server.Url("/a");
    std::string jar;
    std::vector<std::string> locations, targets;
    // Read on each hop, so every request carries the jar as the hops before it left it.
    req.cookieText = [&] { return jar; };
    req.onSetCookie = [&](const std::string& c) {
        // Keeps only name=value, dropping attributes such as path.
        std::string nv = c.substr(0, c.find(';'));
        jar += (jar.empty() ? "" : "; ") + nv;
    };
    // Receives the Location as sent and the resolved URL the client will go to next.
    req.onRedirect = [&](const std::string& loc, std::string& next) {
        locations.push_back(loc);
        targets.push_back(next);
    };
    HttpResult r = client.Perform(req);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "end");
    EXPECT_EQ(r.finalUrl, server.Url("/c%20d"));
    EXPECT_EQ(locations, (std::vector<std::string>{"/b?x=1", "c d"}));
    EXPECT_EQ(targets, (std::vector<std::string>{server.Url("/b?x=1"), server.Url("/c%20d")}));
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[1].method, "GET") << "a 302 after a POST is followed with GET";
    // The first request goes out before any Set-Cookie, so the jar is still empty.
    EXPECT_FALSE(got[0].HasHeader("Cookie"));
    EXPECT_EQ(got[1].Header("Cookie"), "sid=12");
    EXPECT_EQ(got[2].Header("Cookie"), "sid=12; id=1");
}

// The cookies go to the host first asked and its own redirects, never to another host
// ("localhost" is another host than "127.0.0.1", though the same server answers).
TEST(HttpClient, CookiesStayWithTheirHostAcrossRedirects) {
    HttpTestServer server;
    const std::string other = "http://localhost:" + std::to_string(server.Port());
    server.On("/a", ScriptedReply::Redirect("/b"));
    // The second hop names the same port under "localhost", a host the cookie was not given for.
    server.On("/b", ScriptedReply::Redirect(other + "/c"));
    server.On("/c", ScriptedReply::Redirect(server.Url("/d")));
    server.On("/d", ScriptedReply::Text("end"));
    HttpClient client;
    HttpRequest req;
    req.url = server.Url("/a");
    req.cookieText = [] { return std::string("sid=secret"); };
    const HttpResult r = client.Perform(req);
    ASSERT_TRUE(r.ok) << r.error;
    const auto got = server.Requests();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].Header("Cookie"), "sid=secret");
    EXPECT_EQ(got[1].Header("Cookie"), "sid=secret");
    EXPECT_FALSE(got[2].HasHeader("Cookie")) << got[2].Header("Host");
    EXPECT_EQ(got[3].Header("Cookie"), "sid=secret") << "back on the site's own host";
}

// On the same scheme a 307 or 308 posts the body again, and every hop's body is counted; the
// other redirects go on as a GET without it.
TEST(HttpClient, RedirectsPostTheBodyAgainOnlyFor307And308) {
    // 3000 filler bytes plus "&k=v" make 3004 bytes. A resend doubles the counted total to 6008.
    const std::string body = std::string(3000, 'v') + "&k=v";
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        // A new server per status, so each run's request list starts empty.
        HttpTestServer server;
        server.On("/a", ScriptedReply::Redirect("/b", status));
        server.On("/b", ScriptedReply::Text("end"));
        HttpClient client;
        HttpRequest req;
        req.method = HttpMethod::Post;
        req.url = server.Url("/a");
        req.body = body;
        std::size_t sent = 0;
        req.onSent = [&](std::size_t n) { sent += n; };
        const HttpResult r = client.Perform(req);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.body, "end");
        const auto got = server.Requests();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].body, body);
        const bool again = status == 307 || status == 308;
        EXPECT_EQ(got[1].method, again ? "POST" : "GET");
        EXPECT_EQ(got[1].body, again ? body : "");
        const std::size_t expected = body.size() * (again ? 2 : 1);
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(r.bytesSent, static_cast<std::int64_t>(expected));
    }
}

// A 307 from https to http: neither the cookies nor the posted body go along.
TEST(HttpClient, RedirectFromHttpsToHttpDropsCookiesAndBody) {
    support::TempFolder home;
    HttpTestServer plain;
    plain.SetDefault(ScriptedReply::Text("landed"));
    // The HTTPS server is given the plain server's /landing as where it redirects to.
    support::HttpsServer secure(home.path() / "tls", plain.Url("/landing"));
    HttpClient client;
    HttpRequest req;
    req.method = HttpMethod::Post;
    req.url = secure.Url("/redirect");
    req.body = "password=hunter2";
    req.contentType = "application/x-www-form-urlencoded";
    // Trusting the test server's own certificate lets the first hop succeed, so only the redirect
    // rules are under test.
    req.caFile = secure.Certificate().string();
    req.cookieText = [] { return std::string("sid=secret"); };
    const HttpResult r = client.Perform(req);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "landed");
    const auto got = plain.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_TRUE(got[0].body.empty());
    EXPECT_FALSE(got[0].HasHeader("Cookie"));
}

// A certificate nobody vouches for fails the request, and the result says it was the
// certificate and why.
TEST(HttpClient, RefusedCertificateIsToldApart) {
    support::TempFolder home;
    support::HttpsServer secure(home.path() / "tls", "");
    HttpClient client;
    HttpRequest req;
    req.url = secure.Url("/page");
    // No caFile, so the self-signed certificate is not trusted.
    HttpResult r = client.Perform(req);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.certificateFailed);
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;

    // The same client, now trusting that certificate, succeeds, which shows the earlier failure
    // left no state behind.
    req.caFile = secure.Certificate().string();
    r = client.Perform(req);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.certificateFailed);
    EXPECT_EQ(r.body, "secure page");
}

TEST(HttpClient, RedirectToAnotherProtocolIsNotFollowed) {
    HttpTestServer server;
    server.On("/a", ScriptedReply::Redirect("ftp://127.0.0.1/file"));
    HttpClient client;
    HttpRequest req;
    req.url = server.Url("/a");
    HttpResult r = client.Perform(req);
    EXPECT_FALSE(r.ok);
    // Only the first request reached the server: the ftp hop was refused, not tried.
    EXPECT_EQ(server.RequestCount(), 1u);

    // A file URL must not be read at all, so nothing ends up in the body.
    req.url = "file:///etc/passwd";
    r = client.Perform(req);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
}

TEST(HttpClient, ProxyGetsTheAbsoluteAddressAndBasicCredentials) {
    HttpTestServer proxy;
    // The colon in the password is sent as is, giving user:pa:ss before encoding.
    proxy.EnableProxy("user", "pa:ss");
    proxy.On("/form", ScriptedReply::Text("via proxy"));
    HttpClient client;
    HttpRequest req;
    req.method = HttpMethod::Post;
    req.body = "a=1";
    // Through a proxy, the whole URL including port 9 becomes the request target, as checked
    // below.
    req.url = "http://127.0.0.1:9/form";
    req.proxy = {"127.0.0.1", proxy.Port(), "user", "pa:ss"};
    HttpResult r = client.Perform(req);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.body, "via proxy");
    auto got = proxy.Requests().at(0);
    EXPECT_EQ(got.target, "http://127.0.0.1:9/form");
    EXPECT_EQ(got.Header("Proxy-Authorization"), "Basic " + support::Base64("user:pa:ss"));
    EXPECT_EQ(got.body, "a=1");

    req.proxy.password = "wrong";
    r = client.Perform(req);
    // A wrong password still yields a parsed reply: the proxy's 407 comes back as the status code.
    EXPECT_EQ(r.statusCode, 407);
}

TEST(HttpClient, AbortEndsARequestPromptly) {
    HttpTestServer server;
    server.SetNeverAnswer(true);
    HttpTestServer stalled;
    // Sends 10 bytes of a 1000-byte body and then stops, so the client is stuck inside the body.
    stalled.SetDefault([] {
        ScriptedReply r = ScriptedReply::Text(std::string(1000, 'b'));
        r.stallAfter = 10;
        return r;
    }());
    struct Case {
        const char* what;
        std::string url;
    } cases[] = {
        // TLS to a peer that never speaks: the request is still connecting.
        {"connecting", "https://" + server.HostPort() + "/"},
        {"waiting for the reply", server.Url("/")},
        {"stalled in the body", stalled.Url("/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpClient client;
        HttpRequest req;
        req.url = c.url;
        HttpResult r;
        // 300 ms gives each case time to reach its stage, and AbortAfter also checks that the call
        // had not ended by then.
        auto latency = AbortAfter(client, req, 300ms, r);
        EXPECT_TRUE(r.aborted);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        // The abort ends the call long before any deadline would; its latency itself is
        // measured by the benchmark, since a loaded sanitizer build stretches it here.
        EXPECT_LT(latency, 5000ms);
        // After an abort the client is no longer busy, so it can take another request.
        EXPECT_FALSE(client.Busy());
    }
}

TEST(HttpClient, AbortWhileIdleDoesNotHitTheNextRequest) {
    HttpTestServer server;
    server.On("/", ScriptedReply::Text("fine"));
    HttpClient client;
    // An Abort with nothing running must not be remembered and end the next Perform.
    client.Abort();
    HttpRequest req;
    req.url = server.Url("/");
    HttpResult r = client.Perform(req);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, "fine");
}

TEST(HttpClient, CancelledBeforeItStartsSendsNothing) {
    HttpTestServer server;
    HttpClient client;
    HttpRequest req;
    req.url = server.Url("/");
    // A hook that is already true ends the call as aborted before any request reaches the server.
    req.cancelled = [] { return true; };
    HttpResult r = client.Perform(req);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(HttpClient, DeadlineEndsANeverAnsweredRequest) {
    HttpTestServer server;
    server.SetNeverAnswer(true);
    HttpClient client;
    HttpRequest req;
    req.url = server.Url("/");
    req.timeout = 300ms;
    auto start = std::chrono::steady_clock::now();
    HttpResult r = client.Perform(req);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.aborted);
    EXPECT_FALSE(r.ok);
    // At least the full 300 ms passes, so the deadline does not fire early.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 10s);  // ends instead of hanging; loaded sanitizer builds are slow
}

TEST(HttpClient, DeadlineClockStandsStillWhilePaused) {
    HttpTestServer server;
    ScriptedReply late = ScriptedReply::Text("late");
    // The reply comes after 700 ms. With the clock paused for the first 600 ms, only about 100 ms
    // count against the 400 ms timeout, so the call succeeds where an unpaused clock would time
    // out at 400 ms.
    late.delay = 700ms;
    server.SetDefault(late);
    HttpClient client;
    HttpRequest req;
    req.url = server.Url("/");
    req.timeout = 400ms;
    auto start = std::chrono::steady_clock::now();
    req.clockPaused = [&] { return std::chrono::steady_clock::now() - start < 600ms; };
    HttpResult r = client.Perform(req);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "late");
}

TEST(HttpClient, LowSpeedLimitEndsAStalledTransfer) {
    HttpTestServer server;
    ScriptedReply stall = ScriptedReply::Text(std::string(100, 'x'));
    // stallAfter of 0 stops the reply before any body byte, so after lowSpeedTime of 1 s the
    // client gives up as stalled. No timeout is set, so timedOut stays false.
    stall.stallAfter = 0;
    server.SetDefault(stall);
    HttpClient client;
    HttpRequest req;
    req.url = server.Url("/");
    req.lowSpeedTime = 1s;
    HttpResult r = client.Perform(req);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stalled);
    EXPECT_FALSE(r.timedOut);
}

TEST(HttpClient, KeptReplyHasASizeCap) {
    HttpTestServer server;
    server.SetDefault(ScriptedReply::Text(std::string(5000, 'x')));
    HttpClient client;
    HttpRequest req;
    req.url = server.Url("/");
    // 5000 bytes against a cap of 4096 fails, and the error names the cap. A cap of exactly 5000
    // passes, so a reply equal to the cap is kept.
    req.maxKeptBytes = 4096;
    HttpResult r = client.Perform(req);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("4096"), std::string::npos);
    req.maxKeptBytes = 5000;
    EXPECT_TRUE(client.Perform(req).ok);
}

// The fresh clients of one pool send over the connection an earlier one left open to the
// same server, and share nothing else: no cookies the server set, no other server's line.
TEST(HttpConnectionPool, FreshClientsShareOpenConnectionsAndNoCookies) {
    HttpTestServer site, other;
    site.On("/login", ScriptedReply::Text("in").SetCookie("sid=1; path=/"));
    site.On("/next", ScriptedReply::Text("next"));
    other.On("/page", ScriptedReply::Text("other"));
    auto pool = std::make_shared<platform::net::HttpConnectionPool>();
    auto get = [&](const std::string& url, const std::string& cookie) {
        HttpClient client(pool);  // a fresh client for every request, as a run's steps have
        HttpRequest req;
        req.url = url;
        req.cookie = cookie;
        return client.Perform(req);
    };
    ASSERT_TRUE(get(site.Url("/login"), "").ok);
    HttpResult r = get(site.Url("/next"), "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "next");
    ASSERT_TRUE(get(site.Url("/next"), "own=2").ok);
    r = get(other.Url("/page"), "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "other");

    // Three requests to the site over one connection show the reuse. The other server has its own
    // line.
    EXPECT_EQ(site.ConnectionCount(), 1u);
    EXPECT_EQ(other.ConnectionCount(), 1u);
    const auto got = site.Requests();
    ASSERT_EQ(got.size(), 3u);
    // No sid from /login here: the pool shares connections, not cookies, and only the caller's own
    // cookie is sent.
    EXPECT_EQ(got[1].Header("Cookie"), "");
    EXPECT_EQ(got[2].Header("Cookie"), "own=2");
    EXPECT_EQ(other.Requests().at(0).Header("Cookie"), "");

    // Without the pool every client opens its own.
    HttpClient alone;
    HttpRequest req;
    req.url = site.Url("/next");
    ASSERT_TRUE(alone.Perform(req).ok);
    // A client built without the pool opens a new connection, the second one the site has seen.
    EXPECT_EQ(site.ConnectionCount(), 2u);
}

// Each row gives the requested address, the Location as sent, and the result, which is empty where
// the location cannot be followed.
TEST(ResolveLocation, ResolvesAgainstTheRequestedAddress) {
    struct Case {
        const char* base;
        const char* location;
        const char* expected;
    } cases[] = {
        {"http://h/a/b.cgi?x=1", "c.htm", "http://h/a/c.htm"},
        {"http://h/a/b", "/root?q=a%2Fb", "http://h/root?q=a%2Fb"},
        {"http://h/a/b", "//other/x", "http://other/x"},
        {"http://h/a/b", "https://s/p", "https://s/p"},
        {"http://h/a/b", "../up two", "http://h/up%20two"},
        {"http://h/a/b", "ftp://h/f", ""},
        {"http://h/a/b", "  ", ""},
    };
    // A relative name replaces the last segment, and an absolute path keeps its encoded query. A
    // scheme-relative location takes the base's scheme, and "../" climbs a level with the space
    // encoded. A non-HTTP scheme or a blank location gives an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(platform::net::ResolveLocation(c.base, c.location), c.expected) << c.location;
}
