#include "platform/files/app_folder.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "platform/numbers.h"

namespace platform {
namespace fs = std::filesystem;

fs::path AppFolder() {
    if (const char* home = std::getenv("TARVOLEN_HOME"); home && *home)
        return fs::path(home);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return fs::path(xdg) / "Tarvolen";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "Tarvolen";
}

fs::path ShippedDataFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::path("data");
    return exe.parent_path() / "data";
}

fs::path FindShippedFile(const fs::path& appFolder, const std::string& name) {
    std::error_code ec;
    const fs::path own = FindPathIgnoringCase(appFolder / name);
    if (fs::is_regular_file(own, ec))
        return own;
    return FindPathIgnoringCase(ShippedDataFolder() / name);
}

InstallSettings LoadInstallSettings(const fs::path& appFolder) {
    InstallSettings s;
    struct Row {
        const char* tag;
        std::string InstallSettings::*field;
    };
    static const Row kRows[] = {
        {"<Update_Host>", &InstallSettings::UpdateHost},
        {"<Update_User>", &InstallSettings::UpdateUser},
        {"<Update_Password>", &InstallSettings::UpdatePassword},
        {"<Download_Page>", &InstallSettings::DownloadPage},
        {"<Mail_Gateway_Host>", &InstallSettings::MailGatewayHost},
        {"<Site_Data_Key>", &InstallSettings::SiteDataKey},
        {"<Default_Site_Key>", &InstallSettings::DefaultSiteKey},
        {"<Support_Address>", &InstallSettings::SupportAddress},
        {"<Website>", &InstallSettings::Website},
        {"<Slug_Site_Name>", &InstallSettings::SlugSiteName},
    };
    for (const std::string& line : LoadFileToList(appFolder / "Install.ini")) {
        if (ContainsNoCase(line, "<Update_Port>")) {
            const auto port = ParseFloat(TagInnerText(line));
            if (port && *port >= 1 && *port <= 65535)
                s.UpdatePort = static_cast<int>(*port);
            continue;
        }
        for (const Row& row : kRows) {
            if (ContainsNoCase(line, row.tag)) {
                const std::string value = TagInnerText(line);
                // An empty key would switch enciphering to the built-in fallback; keep ours.
                const bool isKey = row.field == &InstallSettings::SiteDataKey ||
                                   row.field == &InstallSettings::DefaultSiteKey;
                if (!isKey || !value.empty())
                    s.*row.field = value;
                break;
            }
        }
    }
    return s;
}

}  // namespace platform
