// Writes a site database the size of a real one into a program folder, for trials and
// profiles of the start-up:
//   make_real_site_db <program folder> <sites>
#include <exception>
#include <iostream>
#include <string>

#include "platform/files/app_folder.h"
#include "platform/files/tag_line_file.h"
#include "tools/lib/real_site_db.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_real_site_db <program folder> <sites>\n";
        return 2;
    }
    try {
        tools::RealSiteDbOptions options;
        options.Sites = std::stoi(argv[2]);
        const tools::RealSiteDbResult result = tools::WriteRealSiteDatabase(
            argv[1], options, platform::InstallSettings::kDefaultSiteDataKey,
            platform::InstallSettings::kDefaultDefaultSiteKey);
        // Settings that ask nothing at start.
        platform::SaveListToFile(std::string(argv[1]) + "/Prefs.ini",
                                 {platform::TagLine("Update_On_Start", "NO")});
        std::cout << options.Sites << " sites: index " << result.IndexBytes << " bytes, archives "
                  << result.ArchiveBytes << " bytes (" << result.OwnArchives << " own, "
                  << result.LinkedArchives << " linked)\n";
    } catch (const std::exception& e) {
        std::cerr << "make_real_site_db: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
