#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/http_client.h"

namespace app {

// Every setting of "Prefs.ini", with its default.
struct Settings {
    bool DoNotUseSMTP = false;
    std::string SMTPServer;
    std::string SMTPPort = "25";
    bool SMTPAuth = false;
    std::string SMTPLogin;
    std::string SMTPPassword;
    std::string ProxyServer;
    std::string ProxyPort = "3128";
    bool ProxyAuth = false;
    std::string ProxyUser;
    std::string ProxyPassword;
    std::string FTPProxyServer;
    std::string FTPProxyPort = "3128";
    bool FTPProxyAuth = false;
    std::string FTPProxyUser;
    std::string FTPProxyPassword;
    bool QuickTips = true;
    bool PopupTips = true;
    int HTTPExpire = 60;  // seconds, 1 to 999
    std::string UploadFTPHost;
    std::string UploadFTPPort;
    std::string UploadFTPUser;
    std::string UploadFTPPassword;
    bool UploadFTPLowerCase = false;
    bool UploadFTPPassive = false;
    std::string UploadFTPDir;
    bool SkipUpdateReport = false;
    bool UpdateOnStart = false;
    bool ValidateLinks = true;
    bool HideUnsuitable = false;
    bool AutoCheck = false;
    bool PlaySound = false;
    std::string XMLDir;  // the four file pickers' folders; the program folder at first
    std::string IconDir;
    std::string ShotDir;
    std::string EXEDir;
    std::string Hints = "000000";  // read only, kept for nothing else
};

// The defaults, with the pickers' folders set to the program folder.
Settings DefaultSettings(const std::filesystem::path& appFolder);

// The whole-number form of an "HTTP_Expire" value: 1 to 999, anything else gives 60.
int HttpExpireFromText(const std::string& text);
// A text setting as it may be stored on one line: CR and LF removed.
std::string SingleLine(const std::string& text);
// Every text setting as a single line and the time-out in range.
void MakeStorable(Settings& settings);

// The settings with the blacklist, kept in "Prefs.ini" and "blacklist.ini" in the program
// folder. `SaveINI` is the one place that writes them.
class SettingsStore {
  public:
    explicit SettingsStore(std::filesystem::path appFolder);

    const std::filesystem::path& AppFolder() const { return appFolder_; }
    bool PrefsFileExists() const;

    // Reads "Prefs.ini" and "blacklist.ini"; a key missing from the file keeps its value.
    void LoadINI();
    // Writes every setting and the whole blacklist. Raises platform::IoError.
    void SaveINI() const;

    Settings Values;
    std::vector<std::string> BlacklistedSites;

  private:
    std::filesystem::path appFolder_;
};

// The lines "Prefs.ini" holds for these settings, in file order.
std::vector<std::string> PrefsLines(const Settings& settings);
// Applies the lines of a "Prefs.ini" to the settings.
void ApplyPrefsLines(const std::vector<std::string>& lines, Settings& settings);

// The HTTP proxy of the settings; its login only when proxy authentication is on.
platform::net::HttpProxy HttpProxyOf(const Settings& settings);

}  // namespace app

namespace app {

// Autodetect: a system proxy text "host:port" goes into the server and port fields; a text
// without ":" changes nothing.
void ApplyProxyText(const std::string& proxyText, std::string& server, std::string& port);

}  // namespace app
