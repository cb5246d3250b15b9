// A site archive from the update server, read into a site's blocks and every block asked
// for by name, as the run asks for them.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/files/atomic_file.h"
#include "sitedb/site_blocks.h"
#include "sitedb/site_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    const std::filesystem::path& folder = fuzz::ScratchFolder();
    static const bool made = std::filesystem::create_directories(folder / "Sites");
    (void)made;
    platform::WriteScratchFile(folder / "Sites" / "Fuzz Site.dat",
                               std::string_view(reinterpret_cast<const char*>(data), size));

    sitedb::SiteDatabaseConfig config;
    config.AppFolder = folder;
    config.SessionTempDir = folder / "Temp";
    config.SiteDataKey = "FuzzKey";
    sitedb::SiteDatabase database(config);
    sitedb::SitesR site;
    site.SiteName = "Fuzz Site";
    database.SetTable({site});
    database.LoadCurrentSite("Fuzz Site");

    for (const sitedb::NamedBlock& block : sitedb::NamedBlocks())
        (void)database.GetSiteBlock(sitedb::SiteBlockName("Fuzz Site", block.Extension),
                                    config.SiteDataKey);
    for (const char* step : {"sub", "0", "1", "30", "98", "99", "150", "159", "160", "999"})
        (void)database.GetSiteBlock(sitedb::SiteBlockName("Fuzz Site", step), "");
    database.CheckSitesComplexity();
    return 0;
}
