/*
 * Turns the product's ten link fields into planned rows and checks them one by one. PlanLinks
 * reads each field through a member pointer, writes its blanks as %20, and decides the skip from
 * that escaped text, using the order-page rules only for the third row. TValidator::Execute walks
 * the rows in order, marks each through the view, and clears the shared pass flag on any failure.
 * It stops early when the run control reports Skip, and it always ends by closing the view.
 */
#include "product/editor/link_check.h"

#include "platform/files/tag_line_file.h"
#include "platform/run_control.h"

namespace product {

namespace {

struct LinkRow {
    const char* Caption;
    // Pointer to the ProductValues string this row reads, so one loop serves every row.
    std::string ProductValues::*Member;
};

// Index into kLinkRows of the "Order Page URL" entry; only this row gets the order-page skip
// rules, so the index must move with the entry.
constexpr int kOrderRow = 2;

const LinkRow kLinkRows[] = {
    {"Company WebSite URL", &ProductValues::Company_WebSite_URL},
    {"Application Info URL", &ProductValues::Application_Info_URL},
    {"Order Page URL", &ProductValues::Application_Order_URL},
    {"Screenshot URL", &ProductValues::Application_Screenshot_URL},
    {"Program Icon URL", &ProductValues::Application_Icon_URL},
    {"PAD XML file URL", &ProductValues::Application_XML_File_URL},
    {"Primary Download URL", &ProductValues::Primary_Download_URL},
    {"Secondary Download URL", &ProductValues::Secondary_Download_URL},
    {"Additional Download URL1", &ProductValues::Additional_Download_URL_1},
    {"Additional Download URL2", &ProductValues::Additional_Download_URL_2},
};

std::string BlanksEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

}  // namespace

bool SkipLink(const std::string& url, bool orderPage) {
    if (url.empty() || url == "http://")
        return true;
    if (platform::ContainsNoCase(url, "ftp://") || platform::ContainsNoCase(url, "https://"))
        return true;
    return orderPage && (platform::ContainsNoCase(url, "RegSoft") ||
                         platform::ContainsNoCase(url, "eSellerate"));
}

std::vector<PlannedLink> PlanLinks(const ProductValues& values) {
    std::vector<PlannedLink> links;
    int row = 0;
    for (const LinkRow& r : kLinkRows) {
        PlannedLink link;
        link.Caption = r.Caption;
        link.Url = BlanksEscaped(values.*r.Member);
        link.Skip = SkipLink(link.Url, row == kOrderRow);
        links.push_back(std::move(link));
        ++row;
    }
    return links;
}

TValidator::TValidator(std::vector<PlannedLink> links, ILinkChecker& checker, IValidatorView& view,
                       platform::RunControl& control, std::atomic<bool>& linksPassed)
    : links_(std::move(links)),
      checker_(checker),
      view_(view),
      control_(control),
      LinksPassed(linksPassed) {}

void TValidator::Execute() {
    // Starts true and turns false on any failed row; the flag is held by reference, so whoever
    // passed it in reads the result after Execute returns.
    LinksPassed.store(true);
    // A Skip left over from the run's last site is no time-out of this check.
    control_.SetStatus(platform::SiteStatus::None);
    control_.SetRequestKind("VALIDATE");
    for (std::size_t row = 0; row < links_.size(); ++row) {
        const int r = static_cast<int>(row);
        view_.MarkValidatorRow(r);
        if (links_[row].Skip) {
            view_.MarkLinkSkipped(r);
        } else if (checker_.CheckLink(links_[row].Url)) {
            view_.MarkLinkPassed(r);
        } else {
            LinksPassed.store(false);
            view_.MarkLinkFailed(r);
        }
        // Checked after every row, skipped rows included, so the run stops at the first row that
        // ends in Skip, leaves later rows unmarked and never shows the failed-links message.
        if (control_.Status() == platform::SiteStatus::Skip) {
            view_.ShowValidatorMessage(kLinksTimedOut);
            view_.CloseValidator();
            return;
        }
    }
    if (!LinksPassed.load())
        view_.ShowValidatorMessage(kLinksIncorrect);
    view_.CloseValidator();
}

}  // namespace product
