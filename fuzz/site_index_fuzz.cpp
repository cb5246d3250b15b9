// The site index and a product's site status file: the input is the index, then (after a
// NUL) the status file read against the sites the index named.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/site_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    std::vector<std::string> skipped;
    sitedb::SiteTable table = sitedb::ParseSiteIndex(parts[0], &skipped);

    const std::filesystem::path& folder = fuzz::ScratchFolder();
    // Read from a file in small pieces, where most lines are too long to hold and are read as
    // they pass, the index gives the same sites.
    platform::WriteScratchFile(folder / "index.dat", parts[0]);
    const sitedb::SiteTable pieces = sitedb::ReadSiteIndex(folder / "index.dat", nullptr, 7);
    fuzz::Require(pieces.size() == table.size(), "pieces.size() == table.size()");
    for (std::size_t i = 0; i < table.size(); ++i) {
        fuzz::Require(pieces[i].SiteName == table[i].SiteName &&
                          pieces[i].Comments == table[i].Comments &&
                          pieces[i].URL == table[i].URL && pieces[i].Request == table[i].Request &&
                          pieces[i].StatsInfo == table[i].StatsInfo,
                      "the sites read in pieces are the sites of the text");
    }
    sitedb::SiteDatabaseConfig config;
    config.AppFolder = folder;
    config.SessionTempDir = folder / "Temp";
    sitedb::SiteDatabase database(config);
    database.SetTable(std::move(table));
    for (std::size_t i = 0; i < database.Count(); ++i) {
        const std::string_view name = database.Site(static_cast<int>(i)).SiteName;
        fuzz::Require(!(database.FindDBIndexIgnoringCase(name) < 0),
                      "database.FindDBIndexIgnoringCase(name) < 0");
        (void)database.ArchivePath(name);
    }

    const std::filesystem::path product = folder / "product";
    std::filesystem::create_directories(product);
    platform::WriteScratchFile(product / "sites.dat", parts[1]);
    database.LoadSiteStatus(product);
    // What was read is saved and read again.
    database.SaveSites(product);
    database.LoadSiteStatus(product);
    database.ClearSites();
    return 0;
}
