#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/run_control.h"

namespace engine {

// What an e-mail step of a site hands to the mail channel.
struct EmailStepInput {
    std::string MailTo;             // as the step holds it: placeholders not yet expanded
    std::string MailSubject;        // expanded when the step was loaded
    std::vector<std::string> Body;  // the body lines, placeholders not yet expanded
    // The placeholder routine of the current site.
    std::function<std::string(const std::string&)> Expand;
    // The run's own choice: the web mail gateway instead of SMTP (the setting, or no server
    // or port set). The user's setting itself is not changed.
    bool DoNotUseSMTP = false;
    std::filesystem::path RunFolder;
    std::string SiteName;
    int PageNumber = 0;  // the reply page number this step received
    // Called once just before the mail's first byte leaves (the SMTP data, the gateway's
    // post); what it raises ends the step with nothing of the mail sent and is raised again.
    std::function<void()> BeforeData{};
};

enum class EmailOutcome {
    Sent,     // through SMTP or the gateway
    Failed,   // the gateway did not take it either
    Skipped,  // Skip (or the watchdog) ended the SMTP send
    Stopped,  // Stop ended it
    // The whole mail went but its verdict never came (cut after Skip or Stop, or the server
    // fell silent): the site may have it.
    MayHaveReached,
};

struct EmailStepResult {
    EmailOutcome Outcome = EmailOutcome::Failed;
    bool SiteError = false;     // the site's status became "Error" on the way
    int LastPageNumber = 0;     // the last reply page written (the gateway's is one more)
    std::string LastHttpError;  // the gateway post's error text, when starting it failed
    bool DataSent = false;      // the mail itself began to go (its verdict judges the site)
};

// The mail channel of the run: sends one e-mail step and says how it went. The run records
// the outcome (rows, logs, the site record) itself.
class IEmailStep {
  public:
    virtual ~IEmailStep() = default;
    // Called on the run's worker. Skip and Stop reach it through the run control, whose
    // transfer abort it registers while it waits on the network.
    virtual EmailStepResult Send(const EmailStepInput& input, platform::RunControl& control) = 0;
};

// No mail channel set up: every e-mail step fails.
class NoEmailStep : public IEmailStep {
  public:
    EmailStepResult Send(const EmailStepInput& input, platform::RunControl&) override {
        return {EmailOutcome::Failed, true, input.PageNumber, {}};
    }
};

}  // namespace engine
