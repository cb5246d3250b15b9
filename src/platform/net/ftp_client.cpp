#include "platform/net/ftp_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <string_view>

namespace platform::net {

namespace {

std::once_flag curlGlobalOnce;

struct Greeting {
    bool received = false;
    std::string line;
};

// Server replies reach the header callback line by line. The connection ends at the first
// complete reply: declining it stops libcurl before it would log in.
std::size_t ReplyLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto* greeting = static_cast<Greeting*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.size() >= 4 && line[3] == ' ') {
        greeting->received = true;
        greeting->line = std::string(line);
        return 0;
    }
    return size * count;  // a line of a multi-line greeting
}

std::string HostForUrl(const std::string& host) {
    // An IPv6 literal needs brackets in the address.
    if (host.find(':') != std::string::npos && host.front() != '[')
        return "[" + host + "]";
    return host;
}

}  // namespace

struct FtpClient::Impl {
    CURLM* multi = nullptr;
    std::atomic<std::uint64_t> generation{0};
    std::atomic<std::uint64_t> abortGeneration{0};
};

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {
    std::call_once(curlGlobalOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->multi = curl_multi_init();
}

FtpClient::~FtpClient() {
    if (impl_->multi != nullptr)
        curl_multi_cleanup(impl_->multi);
}

void FtpClient::Abort() {
    if (!busy_.load())
        return;
    impl_->abortGeneration.store(impl_->generation.load());
    curl_multi_wakeup(impl_->multi);
}

FtpConnectResult FtpClient::Connect(const FtpEndpoint& endpoint, std::chrono::milliseconds timeout,
                                    const std::function<bool()>& cancelled) {
    FtpConnectResult result;
    const std::uint64_t myGeneration = impl_->generation.fetch_add(1) + 1;
    busy_.store(true);
    struct BusyReset {
        std::atomic<bool>& flag;
        ~BusyReset() { flag.store(false); }
    } busyReset{busy_};
    auto aborted = [&] {
        return impl_->abortGeneration.load() == myGeneration || (cancelled && cancelled());
    };

    const bool viaProxy = !endpoint.proxyHost.empty();
    const std::string host = viaProxy ? endpoint.proxyHost : endpoint.host;
    const int port = viaProxy ? endpoint.proxyPort : endpoint.port;
    if (host.empty()) {
        result.error = "No FTP host is set";
        return result;
    }
    if (impl_->multi == nullptr) {
        result.error = "The FTP client could not be set up";
        return result;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        result.error = "The FTP client could not be set up";
        return result;
    }

    Greeting greeting;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const std::string url =
        "ftp://" + HostForUrl(host) + ":" + std::to_string(port > 0 ? port : 21) + "/";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReplyLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &greeting);
    if (timeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));

    curl_multi_add_handle(impl_->multi, easy);
    bool done = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(impl_->multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                done = true;
                if (msg->data.result == CURLE_OPERATION_TIMEDOUT)
                    result.timedOut = true;
                else if (!greeting.received)
                    result.error =
                        errorBuffer[0] != 0 ? errorBuffer : curl_easy_strerror(msg->data.result);
            }
        }
        if (done || greeting.received)
            break;
        if (aborted()) {
            result.aborted = true;
            break;
        }
        curl_multi_poll(impl_->multi, nullptr, 0, 50, nullptr);
        if (aborted()) {
            result.aborted = true;
            break;
        }
    }
    curl_multi_remove_handle(impl_->multi, easy);
    curl_easy_cleanup(easy);

    if (result.aborted) {
        result.error = "Connection aborted";
    } else if (result.timedOut) {
        result.error = "Connection timed out";
    } else if (greeting.received) {
        result.greeting = greeting.line;
        result.connected = greeting.line.rfind("220", 0) == 0;
        if (!result.connected)
            result.error = "The server refused the connection: " + greeting.line;
    } else if (result.error.empty()) {
        result.error = "The connection ended before the server's greeting";
    }
    return result;
}

}  // namespace platform::net
