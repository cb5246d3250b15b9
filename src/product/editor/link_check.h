#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "product/product_values.h"

namespace platform {
class RunControl;
}

namespace product {

// One of the product's ten links, as the check takes it.
struct PlannedLink {
    std::string Caption;  // the row's label
    std::string Url;      // blanks written "%20"
    bool Skip = false;    // not requested; the row shows "Skipped"
};

// The ten links in row order, each with its skip decision.
std::vector<PlannedLink> PlanLinks(const ProductValues& values);
// Whether a link is left untested: empty, exactly "http://", an ftp:// or https:// address,
// and for the order page a RegSoft or eSellerate one.
bool SkipLink(const std::string& url, bool orderPage);

inline constexpr const char* kLinksTimedOut =
    "An HTTP session is timed out. Please check your Internet connection and HTTP settings.";
inline constexpr const char* kLinksIncorrect =
    "One or more of entered links are incorrect. Please return to the \"Product Information\" "
    "tab and make necessary corrections.";

// Tests one link; true when it answered and was not redirected to a missing page. A request
// that ran out of time sets the run's status to "Skip".
class ILinkChecker {
  public:
    virtual ~ILinkChecker() = default;
    virtual bool CheckLink(const std::string& url) = 0;
};

// What the check shows; the window implements each as a call the worker waits for.
class IValidatorView {
  public:
    virtual ~IValidatorView() = default;
    virtual void MarkValidatorRow(int row) = 0;
    virtual void MarkLinkPassed(int row) = 0;
    virtual void MarkLinkFailed(int row) = 0;
    virtual void MarkLinkSkipped(int row) = 0;
    virtual void ShowValidatorMessage(const std::string& text) = 0;
    virtual void CloseValidator() = 0;
};

// The link check worker: tests the links one after the other, marks each row, shows one
// message for a time-out or for failed links, and closes the window.
class TValidator {
  public:
    TValidator(std::vector<PlannedLink> links, ILinkChecker& checker, IValidatorView& view,
               platform::RunControl& control, std::atomic<bool>& linksPassed);
    void Execute();

  private:
    std::vector<PlannedLink> links_;
    ILinkChecker& checker_;
    IValidatorView& view_;
    platform::RunControl& control_;
    std::atomic<bool>& LinksPassed;
};

}  // namespace product
