#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct SmtpServerOptions {
    std::string login{};  // set: AUTH PLAIN and LOGIN offered, these credentials taken
    std::string password{};
    std::string refuseRecipient{};  // RCPT TO of an address containing this text gets 550
    bool stallData = false;         // after the data the server says nothing more
    bool stallRecipient = false;    // at RCPT TO the server says nothing more (before DATA)
    std::chrono::milliseconds dataReplyDelay{0};  // the reply to the data comes this late
    bool startTls = false;  // STARTTLS offered, with a certificate made for the test
};

struct ReceivedMail {
    std::string from;     // MAIL FROM
    std::string to;       // every RCPT TO, one a line
    std::string login{};  // the login it signed on with, empty when none
    bool tls = false;     // the session ran over TLS
    std::string content;  // the message as received, dot-stuffing undone
};

// A real SMTP server (aiosmtpd under /usr/bin/python3) on 127.0.0.1 and a free port, in a
// process of its own that ends with the object.
class SmtpTestServer {
  public:
    SmtpTestServer(const std::filesystem::path& folder, SmtpServerOptions options = {});
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    bool Ready() const { return port_ != 0; }
    std::uint16_t Port() const { return port_; }
    std::vector<ReceivedMail> Mails() const;
    // A RCPT TO has come (the server may be stalling on it).
    bool SawRecipient() const;
    // Sign-on attempts: "MECHANISM login ok|bad", one each.
    std::vector<std::string> AuthAttempts() const;

  private:
    std::filesystem::path folder_;
    int pid_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace support
