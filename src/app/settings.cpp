#include "app/settings.h"

#include <charconv>
#include <cstdlib>
#include <utility>

#include "platform/files/atomic_file.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/encoding.h"

namespace app {
namespace fs = std::filesystem;

namespace {

enum class Kind { Flag, Text, Number, ReadOnly, Ignored };

struct Key {
    const char* name;
    Kind kind;
    bool Settings::*flag = nullptr;
    std::string Settings::*text = nullptr;
};

constexpr Key Flag(const char* name, bool Settings::*member) {
    return {name, Kind::Flag, member, nullptr};
}
constexpr Key Text(const char* name, std::string Settings::*member) {
    return {name, Kind::Text, nullptr, member};
}

// File order of "Prefs.ini"; the last two keys are only read.
const Key kKeys[] = {
    Flag("Do_Not_Use_SMTP", &Settings::DoNotUseSMTP),
    Text("SMTP_Server", &Settings::SMTPServer),
    Text("SMTP_Port", &Settings::SMTPPort),
    Flag("SMTP_Auth", &Settings::SMTPAuth),
    Text("SMTP_Login", &Settings::SMTPLogin),
    Text("SMTP_Password", &Settings::SMTPPassword),
    Text("Proxy_Server", &Settings::ProxyServer),
    Text("Proxy_Port", &Settings::ProxyPort),
    Flag("Proxy_Auth", &Settings::ProxyAuth),
    Text("Proxy_User", &Settings::ProxyUser),
    Text("Proxy_Password", &Settings::ProxyPassword),
    Text("FTPProxy_Server", &Settings::FTPProxyServer),
    Text("FTPProxy_Port", &Settings::FTPProxyPort),
    Flag("FTPProxy_Auth", &Settings::FTPProxyAuth),
    Text("FTPProxy_User", &Settings::FTPProxyUser),
    Text("FTPProxy_Password", &Settings::FTPProxyPassword),
    Flag("Quick_Tips", &Settings::QuickTips),
    Flag("Popup_Tips", &Settings::PopupTips),
    {"HTTP_Expire", Kind::Number},
    Text("Upload_FTP_Host", &Settings::UploadFTPHost),
    Text("Upload_FTP_Port", &Settings::UploadFTPPort),
    Text("Upload_FTP_User", &Settings::UploadFTPUser),
    Text("Upload_FTP_Password", &Settings::UploadFTPPassword),
    Flag("Upload_FTP_LowerCase", &Settings::UploadFTPLowerCase),
    Flag("Upload_FTP_Passive", &Settings::UploadFTPPassive),
    Text("Upload_FTP_Dir", &Settings::UploadFTPDir),
    Flag("Skip_Update_Report", &Settings::SkipUpdateReport),
    Flag("Update_On_Start", &Settings::UpdateOnStart),
    Flag("Validate_Links", &Settings::ValidateLinks),
    Flag("Hide_UnSuitable", &Settings::HideUnsuitable),
    Flag("Autocheck", &Settings::AutoCheck),
    Flag("Play_Sound", &Settings::PlaySound),
    Text("XML_Dir", &Settings::XMLDir),
    Text("Icon_Dir", &Settings::IconDir),
    Text("Shot_Dir", &Settings::ShotDir),
    Text("EXE_Dir", &Settings::EXEDir),
    {"Hints", Kind::ReadOnly, nullptr, &Settings::Hints},
    {"SMTP_Auth_Method", Kind::Ignored},
};

constexpr int kDefaultHttpExpire = 60;

std::string FolderText(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

}  // namespace

Settings DefaultSettings(const fs::path& appFolder) {
    Settings s;
    const std::string folder = FolderText(appFolder);
    s.XMLDir = s.IconDir = s.ShotDir = s.EXEDir = folder;
    return s;
}

int HttpExpireFromText(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // A zero, negative or non-numeric time-out would leave requests without a watchdog.
    if (ec != std::errc() || ptr != end || value < 1 || value > 999)
        return kDefaultHttpExpire;
    return value;
}

std::string SingleLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

void MakeStorable(Settings& settings) {
    for (const Key& key : kKeys) {
        if (key.kind == Kind::Text)
            settings.*key.text = SingleLine(settings.*key.text);
    }
    settings.HTTPExpire = HttpExpireFromText(std::to_string(settings.HTTPExpire));
}

std::vector<std::string> PrefsLines(const Settings& settings) {
    std::vector<std::string> lines;
    for (const Key& key : kKeys) {
        const std::string tag = key.name;
        switch (key.kind) {
            case Kind::Flag:
                lines.push_back(platform::TagLine(tag, settings.*key.flag ? "Y" : "N"));
                break;
            case Kind::Text:
                lines.push_back(platform::TagLine(tag, settings.*key.text));
                break;
            case Kind::Number:
                lines.push_back(platform::TagLine(tag, std::to_string(settings.HTTPExpire)));
                break;
            case Kind::ReadOnly:
            case Kind::Ignored:
                break;
        }
    }
    return lines;
}

void ApplyPrefsLines(const std::vector<std::string>& lines, Settings& settings) {
    for (const std::string& line : lines) {
        for (const Key& key : kKeys) {
            if (!platform::ContainsNoCase(line, std::string("<") + key.name + ">"))
                continue;
            const std::string value = platform::TagInnerText(line);
            switch (key.kind) {
                case Kind::Flag:
                    settings.*key.flag = value == "Y";
                    break;
                case Kind::Text:
                case Kind::ReadOnly:
                    settings.*key.text = value;
                    break;
                case Kind::Number:
                    settings.HTTPExpire = HttpExpireFromText(value);
                    break;
                case Kind::Ignored:
                    break;
            }
        }
    }
}

SettingsStore::SettingsStore(fs::path appFolder)
    : Values(DefaultSettings(appFolder)), appFolder_(std::move(appFolder)) {}

bool SettingsStore::PrefsFileExists() const {
    std::error_code ec;
    return fs::is_regular_file(platform::FindPathIgnoringCase(appFolder_ / "Prefs.ini"), ec);
}

void SettingsStore::LoadINI() {
    const std::string text = platform::LoadFileToString(appFolder_ / "Prefs.ini");
    ApplyPrefsLines(platform::SplitLines(platform::text::ToUtf8(text)), Values);
    BlacklistedSites.clear();
    const std::string blacklist = platform::LoadFileToString(appFolder_ / "blacklist.ini");
    BlacklistedSites = platform::SplitLines(platform::text::ToUtf8(blacklist));
}

void SettingsStore::SaveINI() const {
    // The file holds the mail and proxy passwords in clear, so only its owner may read it.
    platform::SaveListToFile(appFolder_ / "Prefs.ini", PrefsLines(Values),
                             platform::FileMode::Secret);
    // One site name a line: a CR or LF inside a name would split it into two entries.
    std::vector<std::string> blacklist;
    blacklist.reserve(BlacklistedSites.size());
    for (const std::string& name : BlacklistedSites)
        blacklist.push_back(SingleLine(name));
    platform::SaveListToFile(appFolder_ / "blacklist.ini", blacklist);
}

}  // namespace app

namespace app {

void ApplyProxyText(const std::string& proxyText, std::string& server, std::string& port) {
    const auto colon = proxyText.find(':');
    if (colon == std::string::npos)
        return;
    server = proxyText.substr(0, colon);
    port = proxyText.substr(colon + 1);
}

}  // namespace app

namespace app {

platform::net::HttpProxy HttpProxyOf(const Settings& settings) {
    platform::net::HttpProxy proxy;
    proxy.host = settings.ProxyServer;
    proxy.port = std::atoi(settings.ProxyPort.c_str());
    if (settings.ProxyAuth) {
        proxy.user = settings.ProxyUser;
        proxy.password = settings.ProxyPassword;
    }
    return proxy;
}

}  // namespace app
