#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reports/html_reports.h"
#include "platform/date_time.h"
#include "platform/net/http_client.h"
#include "platform/zip/zip_archive.h"

namespace sitedb {
struct SiteAccounts;
}

namespace engine {

// What the error report reads: the step 4 rows, the product's folder, the run folder of the
// reported run and where the gateway is.
struct ErrorReportInput {
    std::vector<ErrorReportRow> Rows;  // the step 4 list, top to bottom (Url unused)
    std::filesystem::path ProductFolder;
    std::filesystem::path RunFolder;   // RunFolderPath(AppFolder, Program_Name, SessionDate)
    std::filesystem::path TempFolder;  // the session's temporary folder

    std::string Program_Name;
    std::string General_Email;
    std::string Contact_First_Name;
    std::string Contact_Last_Name;
    platform::DateTime Today = 0;

    std::string GatewayHost;    // the installation's mail gateway host
    std::string ReportAddress;  // the support team's address, sent as "From"
    platform::net::HttpProxy Proxy;
    int HTTPExpire = 60;  // seconds a post may move (nearly) nothing before it ends

    // Values that never leave the machine: the SMTP, proxy and FTP passwords of the settings
    // and, when the editor holds unsaved ones, the open product's accounts
    // (AccountSecrets). The passwords and logins of the product's and company's
    // "password.dat" are added by the report itself.
    std::vector<std::string> Secrets;
};

// What stands in for a secret in everything the report packs.
inline constexpr std::string_view kSecretMask = "********";

// Passwords of the accounts and the logins that are not e-mail addresses.
std::vector<std::string> AccountSecrets(const sitedb::SiteAccounts& accounts);
// The same read from the product folder's and its company folder's "password.dat".
std::vector<std::string> StoredAccountSecrets(const std::filesystem::path& productFolder);

// Replaces every secret of 4 characters or more (also in its URL-encoded and HTML-escaped
// forms) by the mask; longer secrets first, so none is left half shown.
void MaskSecrets(std::string& bytes, const std::vector<std::string>& secrets);

// The rows the report keeps: those whose reason is not "Latest version is already listed".
std::vector<ErrorReportRow> ReportedRows(const std::vector<ErrorReportRow>& rows);
// "ErrorReport.txt": four lines per row (site, problem, reason, solution), CR LF after each.
std::string ErrorReportText(const std::vector<ErrorReportRow>& rows);

// The product data files the report may carry; nothing else of the product folder goes.
bool IsReportedProductFile(std::string_view name);
// Whether a file of the run folder is one of the site's reply pages: the site's name (by
// SameSiteName), ".htm" and a page number, as the run names them.
bool IsSitePage(std::string_view fileName, std::string_view site);

// The archive's members in order: the product's data files, each reported site's reply
// pages, then "ErrorReport.txt" (given as text); every one masked.
std::vector<platform::zip::Member> ErrorReportMembers(const ErrorReportInput& input,
                                                      const std::string& reportText);

// Base64 in lines of 76 characters joined by CR LF.
std::string Base64Lines(std::string_view bytes);

// "FromName": the first name, and the last one when there is one.
std::string ReportSenderName(const std::string& first, const std::string& last);
// The "Message" field before URL encoding: the head lines (LF) and the encoded archive.
std::string ErrorReportMessage(const ErrorReportInput& input, std::string_view archive);
// The whole form body, every field URL-encoded once.
std::string ErrorReportBody(const ErrorReportInput& input, std::string_view archive);

// The sender's window: status text and upload progress, called from the sending thread.
class IErrorReportView {
  public:
    virtual ~IErrorReportView() = default;
    virtual void ShowErrorReportStatus(const std::string& text) = 0;
    virtual void ShowErrorReportProgress(int percent) = 0;
};

struct ErrorReportResult {
    bool Sent = false;
    std::string FirstLine;  // of the gateway's reply
    std::string Error;      // why it was not sent
};

// Packs and posts one error report. Execute runs on the sending thread; Abort may be called
// from any thread and ends the post at once.
class TErrorSender {
  public:
    TErrorSender(ErrorReportInput input, IErrorReportView& view);
    ErrorReportResult Execute();
    void Abort();

  private:
    ErrorReportResult Send();

    ErrorReportInput input_;
    IErrorReportView& view_;
    platform::net::HttpClient client_;
    std::atomic<bool> aborted_{false};
    std::int64_t reportSize_ = 0;  // bytes of the body, the base of the progress
};

}  // namespace engine
