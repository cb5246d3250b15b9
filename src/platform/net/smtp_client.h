#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/call_gate.h"
#include "platform/net/loopback_host.h"

namespace platform::net {

struct SmtpServer {
    std::string host;
    int port = 25;
    // Both set: the client signs on with them (the mechanism is the best the server offers).
    // Either empty: no authentication.
    std::string login;
    std::string password;
    // A server without TLS still gets the password, in clear (relays without TLS exist);
    // this is told the warning text first, unless the host is this machine and
    // plainLoginLoopbackExempt holds. Called on the sending thread, inside Send.
    std::function<void(const std::string& warning)> onPlainLogin{};
    bool plainLoginLoopbackExempt = true;
};

struct SmtpMessage {
    std::string envelopeFrom;  // MAIL FROM
    std::string envelopeTo;    // RCPT TO, the only recipient
    // Headers, a blank line and the body, lines ended by CR LF. Lines that begin with "."
    // are stuffed on the wire by the client.
    std::string data;
};

struct SmtpResult {
    bool ok = false;         // the server took the message
    bool aborted = false;    // Abort (or the cancel hook) ended it
    bool connected = false;  // the server was reached and greeted us
    bool dataBegun = false;  // the message's first byte was handed to the connection
    int code = -1;           // 0 on success; otherwise the transfer's error number
    long replyCode = 0;      // the server's last reply code, 0 when none came
    std::string error;       // empty when ok; never holds the password
};

// A blocking SMTP client for one message at a time: connect, STARTTLS where the server
// offers it (certificates verified, except for a server on the loopback address),
// authentication, envelope and data, quit. Abort may be called from any thread and makes the
// running Send return within a second, also while it waits for the server's reply.
class SmtpClient {
  public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Every wait on the server (connect, each reply) is bounded by operationTimeout.
    // cancelled is asked throughout: true ends the send as aborted. onSent gets the number
    // of message bytes handed to the connection. beforeData is asked once, after the server
    // took DATA and before the message's first byte goes: false ends the send as aborted
    // with nothing of the message sent.
    SmtpResult Send(const SmtpServer& server, const SmtpMessage& message,
                    std::chrono::milliseconds operationTimeout,
                    const std::function<bool()>& cancelled = {},
                    const std::function<void(std::size_t)>& onSent = {},
                    const std::function<bool()>& beforeData = {});

    void Abort();
    bool Busy() const { return gate_.Busy(); }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CallGate gate_;
};

}  // namespace platform::net
