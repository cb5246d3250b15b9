#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clients/http_clients.h"
#include "engine/run/email_step.h"
#include "engine/steps/step_request.h"
#include "platform/net/smtp_client.h"
#include "platform/run_control.h"

namespace engine {

struct GatewayPost;

// The mail settings of the program and the product's sender.
struct EmailChannelSettings {
    std::string SMTPServer;
    std::string SMTPPort = "25";
    bool SMTPAuth = false;
    std::string SMTPLogin;
    std::string SMTPPassword;
    std::string MailGatewayHost;  // from the install settings; empty: no gateway
    StepRequestSettings Request;  // proxy and HTTP time-out of the gateway post

    std::string General_Email;
    std::string Contact_First_Name;
    std::string Contact_Last_Name;
};

// First and last name, or the first name alone.
std::string MailSenderName(const std::string& firstName, const std::string& lastName);

// A header value on one line: CR and LF are dropped.
std::string OneLineHeaderValue(std::string_view value);
// The value as it stands when it is plain ASCII, else as one or more encoded words.
std::string EncodeHeaderText(std::string_view value);
// The lines, each ended by CR LF, in quoted-printable (no line longer than 76 characters).
std::string QuotedPrintableLines(const std::vector<std::string>& lines);

struct MailText {
    std::string SenderName;
    std::string SenderAddress;
    std::string To;
    std::string Subject;
    std::vector<std::string> Body;  // expanded
};

// The message as it goes out: headers, blank line, quoted-printable body, CR LF throughout.
// date is the Date header's value.
std::string BuildMailMessage(const MailText& mail, const std::string& date);
// Now, as a Date header writes it.
std::string MailDateNow();

// How the SMTP send of an e-mail step ended, judged after it returned.
enum class SmtpVerdict { Sent, Failed, Skipped, Stopped };
SmtpVerdict JudgeSmtpSend(platform::SiteStatus status, bool siteError, int resultCode);

// The mail channel: SMTP through the user's server, the web mail gateway when that is
// switched off or fails.
class EmailChannel : public IEmailStep {
  public:
    // state: the run's HTTP counters (the gateway post counts into them); may be null.
    EmailChannel(EmailChannelSettings settings, HttpRunState* state);

    EmailStepResult Send(const EmailStepInput& input, platform::RunControl& control) override;

    // The mail progress bar, 0 to 100, while the SMTP client sends.
    void SetOnProgress(std::function<void(int)> onProgress) { onProgress_ = std::move(onProgress); }
    // The status line, told before the password goes to a mail server without TLS.
    void SetOnNotice(std::function<void(const std::string&)> onNotice) {
        onNotice_ = std::move(onNotice);
    }
    // A mail server on this machine without TLS gets the password without a warning.
    void SetPlainLoginLoopbackExempt(bool exempt) { plainLoginLoopbackExempt_ = exempt; }
    // Each SMTP wait on the server (15 seconds unless a test sets it).
    void SetOperationTimeout(std::chrono::milliseconds t) { operationTimeout_ = t; }

  private:
    struct OutgoingMail;
    OutgoingMail PrepareMail(const EmailStepInput& input) const;
    // An outcome the step ends with; none: the mail goes on through the gateway.
    std::optional<EmailStepResult> SendBySmtp(const EmailStepInput& input, const OutgoingMail& mail,
                                              platform::RunControl& control);
    platform::net::SmtpServer SmtpServerToUse() const;
    platform::net::SmtpResult TransferBySmtp(const EmailStepInput& input,
                                             const platform::net::SmtpServer& server,
                                             const platform::net::SmtpMessage& message,
                                             platform::RunControl& control);
    EmailStepResult SendByGateway(const EmailStepInput& input, const OutgoingMail& mail,
                                  platform::RunControl& control, EmailStepResult result);
    GatewayPost MakeGatewayPost(const EmailStepInput& input, const OutgoingMail& mail,
                                platform::RunControl& control) const;

    EmailChannelSettings settings_;
    HttpRunState* state_;
    std::function<void(int)> onProgress_;
    std::function<void(const std::string&)> onNotice_;
    bool plainLoginLoopbackExempt_ = true;
    std::chrono::milliseconds operationTimeout_{15000};
    platform::net::SmtpClient smtp_;
};

}  // namespace engine
