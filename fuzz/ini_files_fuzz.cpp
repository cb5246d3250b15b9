// "Prefs.ini" and "Install.ini" as a user may have edited them: read, saved and read again.
#include <cstdint>
#include <string>

#include "app/settings.h"
#include "fuzz_input.h"
#include "platform/files/app_folder.h"
#include "platform/files/atomic_file.h"
#include "platform/files/tag_line_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const std::filesystem::path& folder = fuzz::ScratchFolder();

    app::Settings settings = app::DefaultSettings(folder);
    app::ApplyPrefsLines(platform::SplitLines(parts[0]), settings);
    fuzz::Require(!(settings.HTTPExpire < 1 || settings.HTTPExpire > 999),
                  "settings.HTTPExpire < 1 || settings.HTTPExpire > 999");
    app::MakeStorable(settings);
    const std::vector<std::string> lines = app::PrefsLines(settings);
    app::Settings again = app::DefaultSettings(folder);
    app::ApplyPrefsLines(lines, again);
    fuzz::Require(!(app::PrefsLines(again) != lines), "app::PrefsLines(again) != lines");
    std::string server, port;
    app::ApplyProxyText(std::string(parts[1]), server, port);

    platform::WriteScratchFile(folder / "Install.ini", parts[1]);
    const platform::InstallSettings install = platform::LoadInstallSettings(folder);
    fuzz::Require(!(install.UpdatePort < 1 || install.UpdatePort > 65535 ||
                    install.SiteDataKey.empty() || install.DefaultSiteKey.empty()),
                  "install.UpdatePort < 1 || install.UpdatePort > 65535 || "
                  "install.SiteDataKey.empty() || install.DefaultSiteKey.empty()");
    return 0;
}
