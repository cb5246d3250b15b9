/*
 * FtpUpdateSession adapts one FtpClient to IUpdateSession for the configured update server.
 * Connect remembers the local address and maps the client's connect result to an FtpResult kind.
 * Login then configures the client from the server settings, that address and the two stored
 * callbacks. SetCancelled must therefore come before Connect, and SetPlainLoginNotice before
 * Login, for them to take effect.
 */
#include "sitedb/update/ftp_update_session.h"

namespace sitedb {

using platform::net::FtpErrorKind;
using platform::net::FtpResult;

FtpUpdateSession::FtpUpdateSession(UpdateServer server) : server_(std::move(server)) {}

platform::net::FtpEndpoint FtpUpdateSession::Endpoint() const {
    return {server_.Host, server_.Port, server_.ProxyHost, server_.ProxyPort};
}

FtpResult FtpUpdateSession::Connect(const std::string& localAddress) {
    localAddress_ = localAddress;
    const platform::net::FtpConnectResult r =
        client_.Connect(Endpoint(), server_.Timeout, cancelled_, localAddress_);
    FtpResult result;
    // An abort takes precedence over a plain connect failure, and the client's error text is
    // copied in every case.
    if (r.aborted)
        result.kind = FtpErrorKind::Aborted;
    else if (!r.connected)
        result.kind = FtpErrorKind::Connect;
    result.error = r.error;
    return result;
}

FtpResult FtpUpdateSession::Login() {
    platform::net::FtpOptions options;
    options.endpoint = Endpoint();
    options.localAddress = localAddress_;
    options.user = server_.User;
    options.password = server_.Password;
    options.passive = true;
    options.timeout = server_.Timeout;
    options.caFile = server_.CaFile;
    options.callDeadline = server_.TransferDeadline;
    options.onPlainLogin = plainLoginNotice_;
    options.plainLoginLoopbackExempt = server_.PlainLoginLoopbackExempt;
    options.cancelled = cancelled_;
    client_.Configure(options);
    return client_.Login();
}

FtpResult FtpUpdateSession::Download(const std::string& remoteName,
                                     const std::filesystem::path& local,
                                     const platform::net::FtpProgress& progress,
                                     std::int64_t maxBytes) {
    return client_.Download(remoteName, local, progress, maxBytes);
}

}  // namespace sitedb
