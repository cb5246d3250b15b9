// Builds a site database folder from plain text, for fixtures and trials:
//   make_site_db <source folder> <target folder> [key]
// The source holds "sites.dat" and one folder of plain blocks per site; the target gets
// "Sites/sites.dat" and one archive per site, its blocks enciphered where the program reads
// them enciphered.
#include <exception>
#include <iostream>

#include "platform/files/app_folder.h"
#include "tools/lib/site_db_builder.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: make_site_db <source folder> <target folder> [key]\n";
        return 2;
    }
    const std::string key = argc == 4 ? argv[3] : platform::InstallSettings::kDefaultSiteDataKey;
    try {
        const tools::BuildResult result = tools::BuildSiteDatabase(
            argv[1], argv[2], key, platform::InstallSettings::kDefaultDefaultSiteKey);
        std::cout << result.Sites << " sites, " << result.Blocks << " blocks written to " << argv[2]
                  << "/Sites\n";
    } catch (const std::exception& e) {
        std::cerr << "make_site_db: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
