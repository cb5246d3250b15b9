/*
 * Generates a site database of realistic size that comes out byte for byte the same for the same
 * arguments, because every name, tag value and block text is derived from the site index and a
 * salt through Pick, with no stored state. RealSiteEntry builds each index entry and
 * RealSiteBlocks each archive's plain blocks from runs of vocabulary words. WriteRealSiteDatabase
 * joins all entries into one sites.dat, then writes an archive per site through WriteSiteArchive
 * or, for very large counts, hard-links most archives to one already written. Sites marked as read
 * at start by LoadedAtStartEvery always get an archive of their own.
 */
#include "tools/lib/real_site_db.h"

#include <array>
#include <cstdint>
#include <system_error>

#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"

namespace tools {
namespace fs = std::filesystem;

namespace {

// The same pseudo-random value for the same site and purpose.
std::uint32_t Pick(int site, std::uint32_t salt) {
    // Mixes site and salt into 64 bits with multiply and xor-shift steps and keeps the low 32;
    // nothing is remembered between calls, so calls in any order still agree.
    std::uint64_t x =
        static_cast<std::uint64_t>(site) * 0x9E3779B97F4A7C15ull + salt * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return static_cast<std::uint32_t>(x);
}

// Every word starts with a lowercase letter, which Words relies on when it capitalises the first
// character.
const std::array<const char*, 48> kWords = {
    "software", "download", "freeware",    "shareware",   "utilities", "programs",   "reviews",
    "editors",  "pick",     "submit",      "authors",     "directory", "categories", "windows",
    "update",   "weekly",   "newsletter",  "screenshots", "ratings",   "users",      "popular",
    "new",      "releases", "games",       "business",    "security",  "multimedia", "desktop",
    "internet", "tools",    "development", "education",   "graphics",  "home",       "hobby",
    "network",  "system",   "mobile",      "drivers",     "audio",     "video",      "office",
    "accepted", "within",   "days",        "listing",     "free",      "premium"};

// Words until the text is about `length` bytes.
std::string Words(int site, std::uint32_t salt, std::size_t length) {
    std::string text;
    // Stops only once the text reaches `length`, so it can overshoot by up to one word: "software"
    // alone already passes a length of 6. Word w uses salt + w.
    for (std::uint32_t w = 0; text.size() < length; ++w) {
        if (!text.empty())
            text += w % 11 == 10 ? ". " : " ";
        text += kWords[Pick(site, salt + w) % kWords.size()];
    }
    if (!text.empty())
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Example: mean 520 gives 390 plus 0 to 260, so 390 to 650 bytes; the + 1 keeps the modulus at
// least 1 when mean is 0 or 1.
std::size_t Around(int site, std::uint32_t salt, std::size_t mean) {
    // mean +- a quarter
    return mean - mean / 4 + Pick(site, salt) % (mean / 2 + 1);
}

// `choices` must not be empty; the same site and salt always pick the same entry.
const char* OneOf(int site, std::uint32_t salt, std::initializer_list<const char*> choices) {
    return choices.begin()[Pick(site, salt) % choices.size()];
}

}  // namespace

// Prefix, the first six characters of some words, the decimal index, then a domain ending. Words
// hold no digits, so the digit run is exactly i and no two indices share a name.
std::string RealSiteName(int i) {
    return OneOf(i, 1, {"www.", "", "download.", "soft."}) + Words(i, 2, 6).substr(0, 6) +
           std::to_string(i) + OneOf(i, 3, {".com", ".net", ".org", ".de", ".co.uk"});
}

std::string RealSiteEntry(int i, const RealSiteDbOptions& options) {
    const std::string name = RealSiteName(i);
    // Early sites are every LoadedAtStartEvery-th one from site 0. With the default 50 they are 0,
    // 50, 100 and so on, all even, so each gets LinkRequired YES and none gets OS_Cat YES.
    const bool early = options.LoadedAtStartEvery > 0 && i % options.LoadedAtStartEvery == 0;
    const char* yesNo[] = {"YES", "NO"};
    platform::Lines lines;
    lines.push_back("<SITE>");
    lines.push_back(platform::TagLine("SITENAME", name));
    // "1" to "40", a dot, then "0" to "99", such as "12.7".
    lines.push_back(platform::TagLine(
        "UPDATE", std::to_string(1 + Pick(i, 4) % 40) + "." + std::to_string(Pick(i, 5) % 100)));
    lines.push_back(platform::TagLine("URL", "http://" + name + "/"));
    lines.push_back(platform::TagLine("SITECOMMENTS", Words(i, 100, Around(i, 6, 520))));
    lines.push_back(platform::TagLine(
        "ACCEPTS", OneOf(i, 7,
                         {"All", "Freeware", "Shareware, Freeware", "Shareware, Demo, Trial",
                          "Freeware, Adware, Shareware, Demo, Commercial"})));
    lines.push_back(platform::TagLine(
        "PASSWORD", OneOf(i, 8, {"n/a", "PASSWORD", "LOGINPASSWORD", "MAILPASSWORD"})));
    // About one site in three shows "-"; the rest get 105 to 175 bytes of words.
    lines.push_back(platform::TagLine(
        "AFFILIATE", Pick(i, 9) % 3 == 0 ? std::string("-") : Words(i, 200, Around(i, 10, 140))));
    lines.push_back(platform::TagLine("REGNOWAFF", OneOf(i, 11, {"YES", "NO", "-"})));
    lines.push_back(platform::TagLine("SHAREIT", OneOf(i, 12, {"YES", "NO", "-"})));
    lines.push_back(platform::TagLine("REGSOFTAFF", OneOf(i, 13, {"YES", "NO", "-"})));
    lines.push_back(platform::TagLine("EsellerateAff", OneOf(i, 14, {"YES", "NO", "-"})));
    lines.push_back(platform::TagLine("LinkRequired", early && i % 2 == 0 ? "YES" : "NO"));
    lines.push_back(platform::TagLine("PADSupport", OneOf(i, 15, {"PAD", "NO", "PAD, XML"})));
    lines.push_back(platform::TagLine(
        "OSSupport", OneOf(i, 16,
                           {"Win95,Win98,WinME,WinNT 4.x,Win2000,WinXP,Windows2003",
                            "Windows, Mac OS X, Linux", "Win2000,WinXP", "ALL", "Windows"})));
    lines.push_back(platform::TagLine("MINIMUM_VERSION", OneOf(i, 17, {"1.0", "0.9", "2.0"})));
    lines.push_back(platform::TagLine("OS_Cat", early && i % 2 == 1 ? "YES" : "NO"));
    lines.push_back(platform::TagLine("STATS", yesNo[Pick(i, 18) % 2]));
    lines.push_back(platform::TagLine(
        "LANGUAGE", OneOf(i, 19, {"English", "English", "German", "French", "Spanish"})));
    lines.push_back(platform::TagLine("VALIDATE", Pick(i, 20) % 4 == 0 ? "VALIDATE" : ""));
    lines.push_back(platform::TagLine("STATS_SUM", OneOf(i, 21, {"", "1,2", "2,1"})));
    lines.push_back(platform::TagLine("Votes", std::to_string(Pick(i, 22) % 500)));
    lines.push_back(platform::TagLine("CATEGORIES", yesNo[Pick(i, 23) % 2]));
    lines.push_back(platform::TagLine("DISABLED", "NO"));
    lines.push_back(platform::TagLine("UNIQUE", yesNo[Pick(i, 24) % 2]));
    lines.push_back(platform::TagLine("STATS_INFO", OneOf(i, 25, {"12345", "125", "1", ""})));
    lines.push_back(platform::TagLine("REQUEST", yesNo[Pick(i, 26) % 2]));
    // What a real entry also carries that the program does not read.
    lines.push_back(platform::TagLine("CONTACT", "submit@" + name));
    // A number from 37000 to 38999.
    lines.push_back(platform::TagLine("ADDED", std::to_string(37000 + Pick(i, 27) % 2000)));
    lines.push_back(platform::TagLine("NOTES", Words(i, 300, Around(i, 28, 150))));
    lines.push_back("</SITE>");
    return platform::JoinLines(lines);
}

PlainBlocks RealSiteBlocks(int i) {
    PlainBlocks blocks;
    // Each block's lines are built from words so they compress as real script text does.
    auto lines = [i](std::uint32_t salt, int count, std::size_t length) {
        std::string text;
        for (int n = 0; n < count; ++n) {
            if (n)
                text += "\r\n";
            text += Words(i, salt + static_cast<std::uint32_t>(n) * 97,
                          Around(i, salt + static_cast<std::uint32_t>(n), length));
        }
        return text;
    };
    // 3 to 8, and the loop includes `steps`, so 4 to 9 step blocks: "sub" for step 0, then "1" up
    // to "steps". A remainder of 2 gives "sub" and "1" to "5".
    const int steps = 3 + static_cast<int>(Pick(i, 30) % 6);
    for (int s = 0; s <= steps; ++s) {
        // Each step posts the product's fields, as |...| placeholders, to submitN.php on the
        // site's own host.
        std::string step = "HTTP\r\nhttp://" + RealSiteName(i) + "/submit" + std::to_string(s) +
                           ".php\r\nPOST\r\n";
        step +=
            "name=|Program_Name|&version=|Program_Version|&desc=|Program_Description_450|"
            "&url=|Program_Info_URL|&email=|Author_Email|&cat=|Category|\r\n";
        step += lines(1000 + static_cast<std::uint32_t>(s) * 50, 15, 60);
        blocks[s == 0 ? "sub" : std::to_string(s)] = step;
    }
    blocks["150"] = "HTTP\r\nhttp://" + RealSiteName(i) +
                    "/search.php?q=|Program_Name|\r\nGET\r\n" + lines(3000, 6, 50);
    blocks["cat"] = lines(4000, 120, 38);
    blocks["ca0"] = lines(5000, 40, 30);
    blocks["err"] = lines(6000, 30, 70);
    // Fixed text, the same for every site.
    blocks["sss"] = "Search\r\n3\r\nListing\r\n10";
    blocks["ref"] = lines(7000, 6, 40);
    blocks["cod"] = "<a href=\"http://" + RealSiteName(i) + "/\"><img src=\"http://" +
                    RealSiteName(i) + "/button.gif\" alt=\"" + Words(i, 31, 30) + "\"></a>";
    for (const char* table :
         {"os", "typ", "ins", "cou", "rel", "lng", "exp", "siz", "mon", "lan", "bet", "aff"}) {
        // The salt comes from the table's first two letters: "os" gives 8000 + 111 * 13 + 115 =
        // 9558. The twelve tables' salts all differ.
        blocks[table] = lines(
            8000 + static_cast<std::uint32_t>(table[0]) * 13 + static_cast<std::uint32_t>(table[1]),
            12, 24);
    }
    // About one site in five gets an empty "prb" block, which MakeSiteMembers stores unenciphered.
    if (Pick(i, 32) % 5 == 0)
        blocks["prb"] = "";
    return blocks;
}

RealSiteDbResult WriteRealSiteDatabase(const fs::path& home, const RealSiteDbOptions& options,
                                       std::string_view key, std::string_view defaultKey) {
    const fs::path folder = home / "Sites";
    platform::ForceDirs(folder);
    std::string index;
    for (int i = 0; i < options.Sites; ++i) {
        // Entries are separated by an empty line (CR LF CR LF), with nothing after the last.
        if (i)
            index += "\r\n\r\n";
        index += RealSiteEntry(i, options);
    }
    platform::SaveStringToFile(folder / "sites.dat", index);

    RealSiteDbResult result;
    result.IndexBytes = index.size();
    // Linking holds for the whole database: with fewer sites than LinkArchivesFrom, each site
    // writes its own archive.
    const bool link = options.Sites >= options.LinkArchivesFrom;
    // A file takes so many links and no more (65,000 on ext4): a new one is begun before that.
    constexpr int kLinksAFile = 50000;
    fs::path shared;
    int links = 0;
    // Example: 60,000 sites, every 50th early, links from 50,000. The 1,200 early sites write
    // their own archives, the first 50,000 others link to site 0's, the next writes its own, and
    // the last 8,799 link to that one: 1,201 own, 58,799 linked.
    for (int i = 0; i < options.Sites; ++i) {
        const std::string name = RealSiteName(i);
        const fs::path archive = folder / (name + ".dat");
        const bool early = options.LoadedAtStartEvery > 0 && i % options.LoadedAtStartEvery == 0;
        if (link && !early && !shared.empty() && links < kLinksAFile) {
            std::error_code ec;
            fs::create_hard_link(shared, archive, ec);
            // A failed link stops the whole run with an IoError naming the archive; the archives
            // written so far stay on disk.
            if (ec)
                throw platform::IoError(archive, "cannot link the archive: " + ec.message());
            ++result.LinkedArchives;
            ++links;
            continue;
        }
        WriteSiteArchive(folder, name, RealSiteBlocks(i), key, defaultKey);
        ++result.OwnArchives;
        // Site 0 never links, since nothing is shared yet, so ArchiveBytes is measured whenever
        // Sites is above 0.
        if (i == 0)
            result.ArchiveBytes = fs::file_size(archive);
        // An early site keeps its own archive without becoming the shared one, unless none exists
        // yet, as for site 0. Any other site written here becomes the new shared archive, with its
        // link count back at 0.
        if (!early || shared.empty()) {
            shared = archive;
            links = 0;
        }
    }
    return result;
}

}  // namespace tools
