#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Where everything the program writes lives: $TARVOLEN_HOME, else $XDG_DATA_HOME/Tarvolen,
// else ~/.local/share/Tarvolen.
std::filesystem::path AppFolder();

// The folder of files the program ships ("data" beside the executable).
std::filesystem::path ShippedDataFolder();

// A shipped file (help, states.dat, sound.wav, ...): the copy in the program folder when
// there is one, found ignoring case, else the shipped one.
std::filesystem::path FindShippedFile(const std::filesystem::path& appFolder,
                                      const std::string& name);

// Installation settings from "Install.ini", which the program only reads. A missing file or
// tag gives the default: hosts, users and passwords empty (that feature is then off).
struct InstallSettings {
    std::string UpdateHost;
    int UpdatePort = 21;
    std::string UpdateUser;
    std::string UpdatePassword;
    std::string DownloadPage;
    std::string MailGatewayHost;
    std::string SiteDataKey = kDefaultSiteDataKey;
    std::string DefaultSiteKey = kDefaultDefaultSiteKey;
    std::string SupportAddress;
    std::string Website;
    // The one download site whose statistics search needs the product name as a slug.
    std::string SlugSiteName;

    // The documented defaults of the two site data keys.
    static constexpr const char* kDefaultSiteDataKey = "TarvolenSiteKey1";
    static constexpr const char* kDefaultDefaultSiteKey = "big sun";
};

InstallSettings LoadInstallSettings(const std::filesystem::path& appFolder);

}  // namespace platform
