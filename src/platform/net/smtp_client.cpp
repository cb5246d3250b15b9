#include "platform/net/smtp_client.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include "platform/net/curl_multi_loop.h"
#include "platform/net/loopback_host.h"
#include "platform/net/plain_login.h"
#include "platform/text/ascii_case.h"

namespace platform::net {

namespace {

std::once_flag smtpCurlGlobalOnce;

struct Upload {
    const std::string* data = nullptr;
    std::size_t offset = 0;
    const std::function<void(std::size_t)>* onSent = nullptr;
    const std::function<bool()>* beforeData = nullptr;
    bool begun = false;
};

// First asked once the server has answered DATA: the message's first byte is about to go.
std::size_t ReadCallback(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    if (!up->begun) {
        if (up->beforeData != nullptr && *up->beforeData && !(*up->beforeData)())
            return CURL_READFUNC_ABORT;
        up->begun = true;
    }
    std::size_t room = size * count;
    std::size_t left = up->data->size() - up->offset;
    std::size_t n = std::min(room, left);
    std::memcpy(buffer, up->data->data() + up->offset, n);
    up->offset += n;
    if (n > 0 && up->onSent != nullptr && *up->onSent)
        (*up->onSent)(n);
    return n;
}

// An address in angle brackets, as MAIL FROM and RCPT TO take it; CR and LF never reach
// the command line.
std::string EnvelopeAddress(const std::string& address) {
    std::string clean;
    for (char c : address)
        if (c != '\r' && c != '\n')
            clean += c;
    if (!clean.empty() && clean.front() == '<')
        return clean;
    return "<" + clean + ">";
}

// AUTH goes out before the credentials, which wait for the server's 334: the moment to tell
// that they go in clear. The channel is secure once STARTTLS was answered 220. Nothing of
// what is sent is kept.
struct PlainWatch {
    const std::function<void(const std::string&)>* onPlainLogin = nullptr;
    std::string host;
    bool startTlsSent = false;
    bool secure = false;
    bool told = false;
};

int SmtpDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    auto* w = static_cast<PlainWatch*>(user);
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        if (StartsWithNoCase(text, "STARTTLS"))
            w->startTlsSent = true;
        else if (StartsWithNoCase(text, "AUTH ") && !w->secure && !w->told) {
            w->told = true;
            (*w->onPlainLogin)(PlainLoginWarning(w->host));
        }
    } else if (type == CURLINFO_HEADER_IN && w->startTlsSent) {
        w->startTlsSent = false;
        w->secure = text.substr(0, 3) == "220";
    }
    return 0;
}

// The connection of the send in progress: shut down once the send is aborted, so no wait of
// the client on a silent server (the verdict on the data, the reply to QUIT) outlasts the
// abort. Abort from another thread cuts it too; it is forgotten before it is closed.
struct MailSocket {
    const std::function<bool()>* aborted = nullptr;
    std::mutex mutex;
    curl_socket_t fd = CURL_SOCKET_BAD;

    void Cut() {
        std::lock_guard lock(mutex);
        if (fd != CURL_SOCKET_BAD)
            ::shutdown(fd, SHUT_RDWR);
    }
};

curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* socket = static_cast<MailSocket*>(user);
    std::lock_guard lock(socket->mutex);
    socket->fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return socket->fd;
}

int CloseSocket(void* user, curl_socket_t fd) {
    auto* socket = static_cast<MailSocket*>(user);
    std::lock_guard lock(socket->mutex);
    if (socket->fd == fd)
        socket->fd = CURL_SOCKET_BAD;
    return ::close(fd);
}

// Also asked while the client waits for the reply to the data, which it does without
// returning to the loop below.
int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* socket = static_cast<MailSocket*>(user);
    if (!(*socket->aborted)())
        return 0;
    socket->Cut();
    return 1;
}

// One message's transfer: what the options point at, alive until the transfer ends.
struct MailSend {
    std::string url;
    std::string from;
    curl_slist* rcpt = nullptr;
    Upload upload;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    long seconds = 1;
    PlainWatch watch;
};

void SetMailOptions(CURL* easy, const SmtpServer& server, const SmtpMessage& message,
                    MailSend& send, MailSocket& socket) {
    const long seconds = send.seconds;
    curl_easy_setopt(easy, CURLOPT_URL, send.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // One connection a message: it ends with QUIT when the send is done.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, send.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, send.from.c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, send.rcpt);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.data.size()));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &ReadCallback);
    curl_easy_setopt(easy, CURLOPT_READDATA, &send.upload);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &socket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &socket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &socket);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // A server that takes the connection and then stops reading is ended the same way.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    // TLS whenever the server offers it; a server that does not is used as it is.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    const bool loopback = IsLoopbackHost(server.host);
    // A relay on this machine commonly has a self-signed certificate.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, loopback ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, loopback ? 0L : 2L);
    if (!server.login.empty() && !server.password.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, server.login.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, server.password.c_str());
        // Without TLS the password still goes out, as a relay without TLS expects, told
        // first through onPlainLogin; never in a log line.
        curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, "AUTH=*");
    }
    if (!server.login.empty() && !server.password.empty() && server.onPlainLogin &&
        WarnsOfPlainLogin(server.host, server.plainLoginLoopbackExempt)) {
        send.watch.onPlainLogin = &server.onPlainLogin;
        send.watch.host = server.host;
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &SmtpDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &send.watch);
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    }
    // No proxy for mail: the proxy settings are for the web clients.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
}

}  // namespace

struct SmtpClient::Impl {
    CURLM* multi = nullptr;
    MailSocket socket;
};

SmtpClient::SmtpClient() : impl_(std::make_unique<Impl>()) {
    std::call_once(smtpCurlGlobalOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->multi = curl_multi_init();
}

SmtpClient::~SmtpClient() {
    if (impl_->multi != nullptr)
        curl_multi_cleanup(impl_->multi);
}

void SmtpClient::Abort() {
    if (gate_.MarkAbort()) {
        impl_->socket.Cut();
        curl_multi_wakeup(impl_->multi);
    }
}

SmtpResult SmtpClient::Send(const SmtpServer& server, const SmtpMessage& message,
                            std::chrono::milliseconds operationTimeout,
                            const std::function<bool()>& cancelled,
                            const std::function<void(std::size_t)>& onSent,
                            const std::function<bool()>& beforeData) {
    SmtpResult result;
    const CallGate::Scope thisCall(gate_);
    const std::function<bool()> aborted = [&] {
        return thisCall.Aborted() || (cancelled && cancelled());
    };
    if (aborted()) {
        result.aborted = true;
        result.error = "Sending aborted";
        return result;
    }

    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        result.error = "The mail client could not be set up";
        return result;
    }
    std::string host = server.host;
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]";
    MailSend send;
    send.url = "smtp://" + host + ":" + std::to_string(server.port) + "/";
    send.from = EnvelopeAddress(message.envelopeFrom);
    send.rcpt = curl_slist_append(nullptr, EnvelopeAddress(message.envelopeTo).c_str());
    send.upload = Upload{&message.data, 0, &onSent, &beforeData};
    send.seconds = std::max<long>(1, static_cast<long>((operationTimeout.count() + 999) / 1000));
    impl_->socket.aborted = &aborted;
    SetMailOptions(easy, server, message, send, impl_->socket);

    const MultiRun run = RunOnMulti(impl_->multi, easy, send.errorBuffer, aborted);
    if (run.aborted)
        impl_->socket.Cut();
    CURLcode code = run.code;
    bool wasAborted = run.aborted;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        wasAborted = true;
    long reply = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply);
    curl_off_t connectCode = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectCode);
    curl_multi_remove_handle(impl_->multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(send.rcpt);

    result.replyCode = reply;
    result.connected = reply != 0 || connectCode > 0;
    result.dataBegun = send.upload.begun;
    if (wasAborted) {
        result.aborted = true;
        result.error = "Sending aborted";
        return result;
    }
    if (run.done && code == CURLE_OK) {
        result.ok = true;
        result.code = 0;
        return result;
    }
    result.code = code == CURLE_OK ? static_cast<int>(CURLE_FAILED_INIT) : static_cast<int>(code);
    result.error = send.errorBuffer[0] != 0
                       ? send.errorBuffer
                       : curl_easy_strerror(static_cast<CURLcode>(result.code));
    return result;
}

}  // namespace platform::net
