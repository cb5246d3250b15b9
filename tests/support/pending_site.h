#pragma once

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/files/app_folder.h"
#include "tools/lib/site_db_builder.h"
#include "tools/loopback/http_server.h"

namespace support {

// A download site on the loopback server whose new author accounts wait for activation by
// mail. Its steps: "Entering login information" (a welcome leads on to the submission, else
// to the new account), "Submitting new program" (thanks: done) and "Creating new account"
// (created: the site is pending, its account to be activated; refused: failed). The site's
// record asks for a login account and for account validation, so the wizard lists it on step
// 2 with "VALIDATE". Header only: a test that uses it links the site database builder.
//
//   support::PendingActivationSite site("Waiting Site");
//   index += site.IndexEntry();
//   site.WriteArchive(app / "Sites", server.HostPort());
//   site.ServeNewAccount(server);   // step 1 ends the site pending
//   site.ServeActivated(server);    // step 3 submits
class PendingActivationSite {
  public:
    explicit PendingActivationSite(std::string name) : name_(std::move(name)) {
        for (const char c : name_)
            if (std::isalnum(static_cast<unsigned char>(c)))
                prefix_ += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        prefix_ = "/" + prefix_;
    }

    const std::string& Name() const { return name_; }
    std::string LoginPath() const { return prefix_ + "/login"; }
    std::string SubmitPath() const { return prefix_ + "/submit"; }
    std::string RegisterPath() const { return prefix_ + "/register"; }

    // Its record in "Sites/sites.dat".
    std::string IndexEntry() const {
        return "<SITE>\r\n<SITENAME>" + name_ +
               "</SITENAME>\r\n<OSSupport>ALL</OSSupport>\r\n<PASSWORD>LOGINPASSWORD</PASSWORD>"
               "\r\n<VALIDATE>VALIDATE</VALIDATE>\r\n</SITE>\r\n";
    }

    // Its step blocks in plain text, for a site database built from plain text or an archive.
    tools::PlainBlocks Blocks(const std::string& hostPort) const {
        return {
            {"sub", Step(hostPort, LoginPath(), "Entering login information", 2, 1, "Welcome")},
            {"1", Step(hostPort, SubmitPath(), "Submitting new program", -2, -1, "Thank you")},
            {"2",
             Step(hostPort, RegisterPath(), "Creating new account", -2, -3, "Account created")},
        };
    }

    // "<sitesFolder>/<name>.dat" with the installation's default keys.
    void WriteArchive(const std::filesystem::path& sitesFolder, const std::string& hostPort) const {
        tools::WriteSiteArchive(sitesFolder, name_, Blocks(hostPort),
                                platform::InstallSettings::kDefaultSiteDataKey,
                                platform::InstallSettings::kDefaultDefaultSiteKey);
    }

    // No account yet: the login is refused and the new account is created; the site ends
    // pending.
    void ServeNewAccount(loopback::HttpServer& server) const {
        server.On(LoginPath(), loopback::ScriptedReply::Text("<html>Unknown login</html>"));
        server.On(RegisterPath(), loopback::ScriptedReply::Text(
                                      "<html>Account created. Check your mail to activate "
                                      "it.</html>"));
        server.On(SubmitPath(), loopback::ScriptedReply::Text("<html>Please log in</html>"));
    }
    // The account exists but was not activated: the login is still refused and a new
    // account too; the site fails.
    void ServeAwaitingActivation(loopback::HttpServer& server) const {
        server.On(LoginPath(), loopback::ScriptedReply::Text("<html>Unknown login</html>"));
        server.On(RegisterPath(),
                  loopback::ScriptedReply::Text("<html>This login is already registered.</html>"));
    }
    // Activated: the login works and the submission is thanked for; the site is done.
    void ServeActivated(loopback::HttpServer& server) const {
        server.On(LoginPath(), loopback::ScriptedReply::Text("<html>Welcome back</html>"));
        server.On(SubmitPath(),
                  loopback::ScriptedReply::Text("<html>Thank you for your program</html>"));
    }

  private:
    // One HTTP step (GET, no fields): the failure and success outcomes and the success text.
    static std::string Step(const std::string& hostPort, const std::string& path,
                            const std::string& title, int onFailure, int onSuccess,
                            const std::string& successText) {
        const std::string crlf = "\r\n";
        return "-\r\n-\r\n-\r\nHTTP\r\n" + hostPort + crlf + path + crlf + "GET" + crlf + title +
               crlf + "@\r\n-\r\n" + std::to_string(onFailure) + crlf + "-\r\n-\r\n-\r\n" +
               std::to_string(onSuccess) + crlf + successText + crlf + "-";
    }

    std::string name_;
    std::string prefix_;
};

}  // namespace support
