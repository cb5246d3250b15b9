/*
 * Builds and posts an error report for one submission run. The rows kept by ReportedRows become a
 * text of four lines per row. ErrorReportMembers gathers the allowed product data files, the reply
 * pages of the reported sites and that text, masking every secret in each. Send zips them in the
 * temporary folder, base64-encodes the archive into a mail message and posts it to the mail
 * gateway, while Execute makes sure scratch files are removed and any exception becomes an error
 * result. Abort sets a flag that Send checks before posting and the post polls through Cancelled.
 */
#include "engine/reports/error_report.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/clients/mail_gateway.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_encode.h"
#include "platform/text/text_helpers.h"
#include "sitedb/password_file.h"
#include "sitedb/site_name.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Compared with a file name ignoring case by IsReportedProductFile.
constexpr std::string_view kReportedFiles[] = {
    "product.dat",   "fastcat.dat",  "description.dat", "company.dat",
    "affiliate.dat", "category.dat", "urls.dat",        "sites.dat",
};

constexpr std::string_view kAlreadyListed = "Latest version is already listed";
constexpr const char* kReportText = "ErrorReport.txt";
constexpr const char* kReportArchive = "ErrorReport.zip";
constexpr std::size_t kMinSecretLength = 4;
// The post may take its time on a slow line; only one that stops moving ends early.
constexpr std::chrono::milliseconds kPostDeadline{999999};
constexpr std::int64_t kStallBytesPerSecond = 1024;

// symlink_status does not follow links, so a link is never taken even when it points to a file; a
// status error yields a type other than regular and so false.
bool IsPlainFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.symlink_status(ec).type() == fs::file_type::regular;
}

// The plain files directly in a folder, by name ignoring case; none for a missing folder.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The loop stops at the first iteration error and keeps what was gathered; a missing folder
    // leaves the list empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsPlainFile(*it))
            files.push_back(it->path());
    // Sorting lowercased names makes the order, and so the archive's member order, independent of
    // how the folder lists its entries.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return platform::AsciiLower(a.filename().string()) <
               platform::AsciiLower(b.filename().string());
    });
    return files;
}

void AddSecret(std::vector<std::string>& out, const std::string& value) {
    if (!value.empty())
        out.push_back(value);
}

void AddLogin(std::vector<std::string>& out, const std::string& login) {
    if (login.find('@') == std::string::npos)
        AddSecret(out, login);
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Removes the report's scratch files however the sending ends.
class ScratchFiles {
  public:
    // Copying is deleted so only one object removes the files; removal errors are ignored through
    // the error code.
    explicit ScratchFiles(std::vector<fs::path> paths) : paths_(std::move(paths)) {}
    ~ScratchFiles() { RemoveAll(); }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;
    void RemoveAll() {
        for (const fs::path& p : paths_) {
            std::error_code ec;
            fs::remove(p, ec);
        }
    }

  private:
    std::vector<fs::path> paths_;
};

}  // namespace

// Empty values are skipped and logins containing '@' are left out; duplicates stay, since
// MaskSecrets drops repeated forms.
std::vector<std::string> AccountSecrets(const sitedb::SiteAccounts& accounts) {
    std::vector<std::string> out;
    AddSecret(out, accounts.CommonPassword);
    AddLogin(out, accounts.CommonLogin);
    AddLogin(out, accounts.CommonEMailLogin);
    for (const sitedb::AccountRow& row : accounts.Rows) {
        AddSecret(out, row.Password);
        AddLogin(out, row.Login);
    }
    for (const sitedb::Passwordo& account : accounts.LoginTable) {
        AddSecret(out, account.Password);
        AddLogin(out, account.Login);
    }
    return out;
}

std::vector<std::string> StoredAccountSecrets(const fs::path& productFolder) {
    std::vector<std::string> out;
    // The product folder first, then its parent; an empty path, such as the parent of a one-part
    // relative folder, is skipped.
    for (const fs::path& folder : {productFolder, productFolder.parent_path()}) {
        if (folder.empty())
            continue;
        sitedb::SiteAccounts accounts;
        sitedb::ReadCompanyPasswords(platform::LoadFileToList(folder / "password.dat"), accounts);
        const std::vector<std::string> found = AccountSecrets(accounts);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

// Each secret yields five forms: itself, two URL encodings, the HTML-escaped text and its CP1252
// bytes. Sorting longest first masks a secret that contains a shorter one whole: with "pass1234"
// and "1234", "pass1234" becomes the mask before "1234" is searched, so no "pass" is left showing.
void MaskSecrets(std::string& bytes, const std::vector<std::string>& secrets) {
    std::vector<std::string> forms;
    for (const std::string& secret : secrets) {
        // Length in UTF-8 characters, not bytes: "äbc" counts 3 and is skipped.
        if (platform::text::Utf8Length(secret) < kMinSecretLength)
            continue;
        forms.push_back(secret);
        forms.push_back(platform::UrlEncode(secret, false));
        forms.push_back(platform::UrlEncode(secret, true));
        forms.push_back(platform::HtmlEscape(secret));
        forms.push_back(platform::text::Utf8ToCp1252(secret));
    }
    std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    // Equal forms sort next to each other, so unique drops every repeat, such as a secret whose
    // encodings equal itself.
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    for (const std::string& form : forms) {
        // Each next search starts after the inserted mask, so a form found inside the mask cannot
        // be matched there again and loop.
        for (std::size_t at = bytes.find(form); at != std::string::npos;
             at = bytes.find(form, at + kSecretMask.size()))
            bytes.replace(at, form.size(), kSecretMask);
    }
}

// The phrase may stand anywhere in the reason, in any case.
std::vector<ErrorReportRow> ReportedRows(const std::vector<ErrorReportRow>& rows) {
    std::vector<ErrorReportRow> kept;
    for (const ErrorReportRow& row : rows)
        if (!platform::ContainsNoCase(row.Reason, kAlreadyListed))
            kept.push_back(row);
    return kept;
}

std::string ErrorReportText(const std::vector<ErrorReportRow>& rows) {
    std::string text;
    for (const ErrorReportRow& row : rows)
        for (const std::string* line : {&row.Site, &row.Problem, &row.Reason, &row.Solution})
            text += *line + "\r\n";
    return text;
}

bool IsReportedProductFile(std::string_view name) {
    return std::any_of(
        std::begin(kReportedFiles), std::end(kReportedFiles),
        [name](std::string_view allowed) { return platform::EqualsNoCase(name, allowed); });
}

bool IsSitePage(std::string_view fileName, std::string_view site) {
    constexpr std::string_view kPage = ".htm";
    // At least one character must follow the site name and ".htm": "Beta.htm" alone is no page.
    if (site.empty() || fileName.size() <= site.size() + kPage.size())
        return false;
    // The page number as the run writes it, so that "Beta" never takes "Beta.x.htm1" nor
    // "Beta.htm0"'s "Beta.htm01".
    const std::string_view number = fileName.substr(site.size() + kPage.size());
    // Digits only and no leading zero: "Beta.htm12" and "Beta.htm0" pass, "Beta.htm1a" fails.
    if (!platform::ConsistsOfChars(number, "0123456789") || (number.size() > 1 && number[0] == '0'))
        return false;
    return platform::EqualsNoCase(fileName.substr(site.size(), kPage.size()), kPage) &&
           sitedb::SameSiteName(fileName.substr(0, site.size()), site);
}

// An exception from reading any file leaves this function and reaches Execute, which returns its
// message as the error.
std::vector<platform::zip::Member> ErrorReportMembers(const ErrorReportInput& input,
                                                      const std::string& reportText) {
    std::vector<std::string> secrets = input.Secrets;
    const std::vector<std::string> stored = StoredAccountSecrets(input.ProductFolder);
    secrets.insert(secrets.end(), stored.begin(), stored.end());

    std::vector<platform::zip::Member> members;
    // The first file with a name wins, ignoring case, so a page matched by two rows goes in once;
    // no file may use the report text's name.
    auto taken = [&members](const std::string& name) {
        return platform::EqualsNoCase(name, kReportText) ||
               std::any_of(members.begin(), members.end(),
                           [&name](const auto& m) { return platform::EqualsNoCase(m.Name, name); });
    };
    auto add = [&](const fs::path& file) {
        const std::string name = file.filename().string();
        if (taken(name))
            return;
        std::string bytes = platform::ReadFileOrThrow(file);
        MaskSecrets(bytes, secrets);
        members.push_back({name, std::move(bytes)});
    };

    for (const fs::path& file : FilesIn(input.ProductFolder))
        if (IsReportedProductFile(file.filename().string()))
            add(file);
    // Pages are listed once and matched per reported row, so page members follow the row order.
    const std::vector<fs::path> pages = FilesIn(input.RunFolder);
    for (const ErrorReportRow& row : ReportedRows(input.Rows))
        for (const fs::path& page : pages)
            if (IsSitePage(page.filename().string(), row.Site))
                add(page);
    // The text is added last and is never refused by taken.
    std::string text = reportText;
    MaskSecrets(text, secrets);
    members.push_back({kReportText, std::move(text)});
    return members;
}

// Each 3 bytes become 4 digits from kDigits ("Man" gives "TWFu"); a tail of 2 bytes gives 3 digits
// and "=", a tail of 1 gives 2 digits and "==".
std::string Base64Lines(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(bytes.size() / 3 * 4 * 78 / 76 + 8);
    std::size_t column = 0;
    auto put = [&](char c) {
        // The break comes before a character, so lines hold exactly 76 characters and the text
        // never ends with CR LF: 57 bytes make one line of 76.
        if (column == 76) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The three bytes form a 24-bit value read out as four 6-bit groups, highest first.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        put(kDigits[v >> 18 & 63]);
        put(kDigits[v >> 12 & 63]);
        put(kDigits[v >> 6 & 63]);
        put(kDigits[v & 63]);
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
        put(kDigits[v >> 18 & 63]);
        put(kDigits[v >> 12 & 63]);
        put(two ? kDigits[v >> 6 & 63] : '=');
        put('=');
    }
    return out;
}

std::string ReportSenderName(const std::string& first, const std::string& last) {
    return last.empty() ? first : first + " " + last;
}

// The date reads day.month.year, e.g. "05.03." then the year; a blank line separates the head
// lines from the base64 text.
std::string ErrorReportMessage(const ErrorReportInput& input, std::string_view archive) {
    const platform::CivilDate d = platform::DecodeDate(input.Today);
    return "User Name: " + ReportSenderName(input.Contact_First_Name, input.Contact_Last_Name) +
           "\nProduct Name: " + input.Program_Name + "\nDate: " + TwoDigits(d.day) + "." +
           TwoDigits(d.month) + "." + std::to_string(d.year) + "\n\n" + Base64Lines(archive);
}

// Built from the same fields as Send's post.Mail, so its size equals reportSize_ for the same
// archive.
std::string ErrorReportBody(const ErrorReportInput& input, std::string_view archive) {
    return BuildGatewayBody({input.ReportAddress, input.General_Email,
                             ReportSenderName(input.Contact_First_Name, input.Contact_Last_Name),
                             "Error Report", ErrorReportMessage(input, archive)});
}

TErrorSender::TErrorSender(ErrorReportInput input, IErrorReportView& view)
    : input_(std::move(input)), view_(view) {}

// The flag is set before the client is aborted, so an abort that lands before the post starts is
// still seen by Send's check and by Cancelled.
void TErrorSender::Abort() {
    aborted_.store(true);
    client_.Abort();
}

ErrorReportResult TErrorSender::Execute() {
    ErrorReportResult failed;
    // Without a temporary folder the scratch paths would be bare file names, so nothing is
    // attempted.
    if (input_.TempFolder.empty()) {
        failed.Error = "No temporary folder";
        return failed;
    }
    // Declared outside the try so both scratch files go whether Send returns or throws.
    ScratchFiles scratch({input_.TempFolder / kReportText, input_.TempFolder / kReportArchive});
    try {
        return Send();
    } catch (const std::exception& e) {
        failed.Error = e.what();
        return failed;
    }
}

ErrorReportResult TErrorSender::Send() {
    ErrorReportResult result;
    view_.ShowErrorReportStatus("Sending report...");
    // Checked before any file is written, so a missing gateway leaves nothing behind.
    if (GatewayAddressOf(input_.GatewayHost).Url.empty()) {
        result.Error = "No mail gateway is set up";
        return result;
    }
    const fs::path textPath = input_.TempFolder / kReportText;
    const fs::path archivePath = input_.TempFolder / kReportArchive;
    std::error_code ec;
    // An archive from an earlier send is removed before the new one is written; errors are ignored
    // through ec.
    fs::remove(archivePath, ec);

    const std::string text = ErrorReportText(ReportedRows(input_.Rows));
    platform::WriteScratchFile(textPath, text);
    const std::vector<platform::zip::Member> members = ErrorReportMembers(input_, text);
    fs::remove(textPath, ec);
    platform::zip::WriteArchive(archivePath, members);
    const std::string archive = platform::ReadFileOrThrow(archivePath);

    GatewayPost post;
    post.Host = input_.GatewayHost;
    post.Mail = {input_.ReportAddress, input_.General_Email,
                 ReportSenderName(input_.Contact_First_Name, input_.Contact_Last_Name),
                 "Error Report", ErrorReportMessage(input_, archive)};
    reportSize_ = static_cast<std::int64_t>(BuildGatewayBody(post.Mail).size());
    post.Proxy = input_.Proxy;
    post.Timeout = kPostDeadline;
    // HTTPExpire values below 1 become 1 second.
    post.StallLimit = std::chrono::seconds(std::max(1, input_.HTTPExpire));
    post.StallBytesPerSecond = kStallBytesPerSecond;
    post.Cancelled = [this] { return aborted_.load(); };
    std::int64_t sent = 0;
    // Progress is bytes sent over the body size, capped at 100: with reportSize_ 2000 and 500 sent
    // it shows 25; a zero size shows 100.
    post.OnSent = [this, &sent](std::size_t n) {
        sent += static_cast<std::int64_t>(n);
        const std::int64_t percent = reportSize_ > 0 ? sent * 100 / reportSize_ : 100;
        view_.ShowErrorReportProgress(static_cast<int>(std::min<std::int64_t>(percent, 100)));
    };
    view_.ShowErrorReportProgress(0);
    // An Abort before this point ends with "Stopped" without contacting the gateway.
    if (aborted_.load()) {
        result.Error = "Stopped";
        return result;
    }
    const platform::net::HttpResult reply = PostMailGateway(client_, post);
    fs::remove(archivePath, ec);

    // An error page or an empty answer did not deliver the report.
    if (!reply.ok) {
        result.Error = reply.error.empty() ? reply.reason : reply.error;
    } else if (reply.statusCode < 200 || reply.statusCode > 299) {
        result.Error = "The gateway answered " + std::to_string(reply.statusCode);
    } else if (reply.body.empty()) {
        result.Error = "The gateway sent an empty reply";
    } else {
        // Sent is set only for an ok reply with a status from 200 to 299 and a non-empty body.
        result.Sent = true;
        const platform::Lines lines = platform::SplitLines(reply.body);
        if (!lines.empty())
            result.FirstLine = lines.front();
    }
    return result;
}

}  // namespace engine
