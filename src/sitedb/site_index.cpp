#include "sitedb/site_database.h"

#include <array>
#include <cstring>
#include <set>
#include <utility>

#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/archive_entry_cache.h"
#include "sitedb/site_name.h"

namespace sitedb {

namespace {

using platform::AsciiUpper;

enum class Rule { Text, SetWhenYes, YesOrFalse, Disabled, StatsInfo, Request };

struct IndexTag {
    const char* text;
    Rule rule;
    std::string SitesR::*text_field = nullptr;
    std::size_t width = 0;  // 0: no fixed width
    bool SitesR::*flag = nullptr;
};

// Tested in this order; the first the line contains decides.
const std::array<IndexTag, 26> kIndexTags = {{
    {"<SITENAME", Rule::Text, &SitesR::SiteName},
    {"<SITECOMMENTS", Rule::Text, &SitesR::Comments},
    {"<ACCEPTS", Rule::Text, &SitesR::Accepts, kFieldWidth},
    {"<ACEEPTS", Rule::Text, &SitesR::Accepts, kFieldWidth},  // as the index spells it
    {"<PASSWORD", Rule::Text, &SitesR::PasswordType},
    {"<AFFILIATE", Rule::Text, &SitesR::Affiliate, kFieldWidth},
    {"<REGNOWAF", Rule::Text, &SitesR::RegNowAff, kFieldWidth},
    {"<SHAREIT", Rule::Text, &SitesR::ShareItAff, kFieldWidth},
    {"<REGSOFTAF", Rule::Text, &SitesR::RegSoftAff, kFieldWidth},
    {"<EsellerateAf", Rule::Text, &SitesR::ESellerateAff, kFieldWidth},
    {"<LinkRequired", Rule::Text, &SitesR::LinkRequired, kFieldWidth},
    {"<PADSupport", Rule::Text, &SitesR::PADSupport},
    {"<OSSupport", Rule::Text, &SitesR::OSSupport},
    {"<URL", Rule::Text, &SitesR::URL},
    {"<MINIMUM_VERSION", Rule::Text, &SitesR::MinimumVersion},
    {"<OS_Cat>", Rule::SetWhenYes, nullptr, 0, &SitesR::OSCat},
    {"<STATS>", Rule::SetWhenYes, nullptr, 0, &SitesR::Stats},
    {"<LANGUAGE", Rule::Text, &SitesR::Language},
    {"<VALIDATE", Rule::Text, &SitesR::Validate, kFieldWidth},
    {"<STATS_SUM", Rule::Text, &SitesR::StatsSum},
    {"<Votes", Rule::Text, &SitesR::Votes},
    {"<CATEGORIES", Rule::YesOrFalse, nullptr, 0, &SitesR::AcceptsCategories},
    {"<DISABLED", Rule::Disabled},
    {"<UNIQUE", Rule::YesOrFalse, nullptr, 0, &SitesR::Unique},
    {"<STATS_INFO", Rule::StatsInfo},
    {"<REQUEST", Rule::Request},
}};

// Tags by the upper-cased character after their "<", so a line is tested only at its "<"
// positions against the few tags that can start there. The winner is the earliest tag in
// the order above that the line contains anywhere, as testing each tag in turn would give.
struct TagBuckets {
    std::array<std::vector<std::uint8_t>, 256> byChar;
    TagBuckets() {
        for (std::size_t i = 0; i < kIndexTags.size(); ++i) {
            const auto c = static_cast<unsigned char>(AsciiUpper(kIndexTags[i].text[1]));
            byChar[c].push_back(static_cast<std::uint8_t>(i));
        }
    }
};

int MatchIndexTag(std::string_view line) {
    static const TagBuckets buckets;
    int best = -1;
    std::size_t pos = 0;
    while (true) {
        const void* hit = std::memchr(line.data() + pos, '<', line.size() - pos);
        if (!hit)
            break;
        pos = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
        if (pos + 1 < line.size()) {
            const auto c = static_cast<unsigned char>(AsciiUpper(line[pos + 1]));
            for (const std::uint8_t i : buckets.byChar[c]) {
                if (best >= 0 && i >= best)
                    break;
                const char* tag = kIndexTags[i].text;
                const std::size_t n = std::strlen(tag);
                if (pos + n > line.size())
                    continue;
                std::size_t j = 2;
                while (j < n && AsciiUpper(line[pos + j]) == AsciiUpper(tag[j]))
                    ++j;
                if (j == n) {
                    best = i;
                    break;
                }
            }
        }
        if (best == 0)
            break;
        ++pos;
        if (pos >= line.size())
            break;
    }
    return best;
}

void ApplyIndexLine(SitesR& site, bool& disabled, std::string_view line) {
    const int which = MatchIndexTag(line);
    if (which < 0)
        return;
    const IndexTag& tag = kIndexTags[static_cast<std::size_t>(which)];
    switch (tag.rule) {
        case Rule::Text: {
            std::string value = platform::TagInnerText(line);
            if (tag.width && value.size() > tag.width)
                value = FixedField(value, tag.width);
            site.*tag.text_field = std::move(value);
            break;
        }
        case Rule::SetWhenYes:
            if (platform::TagInnerText(line) == "YES")
                site.*tag.flag = true;
            break;
        case Rule::YesOrFalse:
            site.*tag.flag = platform::TagInnerText(line) == "YES";
            break;
        case Rule::Disabled:
            if (platform::TagInnerText(line) == "YES")
                disabled = true;
            break;
        case Rule::StatsInfo:
            for (int digit = 1; digit <= 5; ++digit) {
                if (line.find(static_cast<char>('0' + digit)) != std::string_view::npos) {
                    site.StatsInfo[static_cast<std::size_t>(digit)] = true;
                }
            }
            break;
        case Rule::Request:
            if (platform::ContainsNoCase(line, "YES"))
                site.Request = true;
            break;
    }
}

class IndexReader {
  public:
    IndexReader(std::size_t expectedSites, std::vector<std::string>* skipped) : skipped_(skipped) {
        table_.reserve(expectedSites);
    }

    void Line(const std::string& line) {
        if (line == "<SITE>") {
            // A block left open is closed by the next one, so one bad block cannot swallow
            // the rest of the index.
            Finish();
            table_.emplace_back();
            disabled_ = false;
            open_ = true;
        } else if (!open_) {
            return;
        } else if (line == "</SITE>") {
            Finish();
        } else {
            ApplyIndexLine(table_.back(), disabled_, line);
        }
    }

    SiteTable Take() {
        Finish();
        return std::move(table_);
    }

  private:
    void Finish() {
        if (!open_)
            return;
        open_ = false;
        SitesR& site = table_.back();
        if (site.OSSupport.empty())
            site.OSSupport = "Windows";
        // A disabled site, or one whose name cannot be a file name, is left out.
        if (disabled_) {
            table_.pop_back();
        } else if (!IsSafeSiteName(site.SiteName)) {
            if (skipped_ && !site.SiteName.empty())
                skipped_->push_back(std::move(site.SiteName));
            table_.pop_back();
        }
    }

    SiteTable table_;
    std::vector<std::string>* skipped_;
    bool open_ = false;
    bool disabled_ = false;
};

}  // namespace

SiteTable ParseSiteIndex(std::string_view text, std::vector<std::string>* skipped) {
    std::string converted;
    if (!platform::text::IsValidUtf8(text)) {
        converted = platform::text::ToUtf8(text);
        text = converted;
    } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    // Room for every block up front: the table of a large index is not moved as it grows.
    std::size_t blocks = 0;
    for (std::size_t at = text.find("<SITE>"); at != std::string_view::npos;
         at = text.find("<SITE>", at + 6)) {
        ++blocks;
    }
    IndexReader reader(blocks, skipped);
    // Split in pieces that end just after a CR LF not followed by LF: splitting each piece
    // gives the same lines as splitting the whole text, without holding them all at once.
    constexpr std::size_t kPiece = 64 * 1024;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.size();
        if (text.size() - start > kPiece) {
            std::size_t at = start + kPiece;
            while (true) {
                at = text.find("\r\n", at);
                if (at == std::string_view::npos)
                    break;
                if (at + 2 >= text.size() || text[at + 2] != '\n')
                    break;
                at += 2;
            }
            if (at != std::string_view::npos)
                end = at + 2;
        }
        for (const std::string& line : platform::SplitLines(text.substr(start, end - start))) {
            reader.Line(line);
        }
        start = end;
    }
    return reader.Take();
}

SiteDatabaseConfig SiteDatabaseConfig::FromInstall(const std::filesystem::path& appFolder,
                                                   const std::filesystem::path& sessionTempDir,
                                                   const platform::InstallSettings& install) {
    SiteDatabaseConfig config;
    config.AppFolder = appFolder;
    config.SessionTempDir = sessionTempDir;
    config.SiteDataKey = install.SiteDataKey;
    config.DefaultSiteKey = install.DefaultSiteKey;
    return config;
}

SiteDatabase::SiteDatabase(SiteDatabaseConfig config, ISitesView* view)
    : config_(std::move(config)), view_(view) {}

void SiteDatabase::SetView(ISitesView* view) {
    view_ = view;
}

ISitesView& SiteDatabase::View() const {
    static NoSitesView none;
    return view_ ? *view_ : none;
}

int SiteDatabase::FindDBIndex(std::string_view name) const {
    const auto it = exactIndex_.find(name);
    return it == exactIndex_.end() ? -1 : it->second;
}

int SiteDatabase::FindDBIndexIgnoringCase(std::string_view name) const {
    const auto it = foldedIndex_.find(SiteNameKey(name));
    return it == foldedIndex_.end() ? -1 : it->second;
}

void SiteDatabase::RebuildNameIndex() {
    exactIndex_.clear();
    foldedIndex_.clear();
    exactIndex_.reserve(table_.size());
    foldedIndex_.reserve(table_.size());
    for (std::size_t i = 0; i < table_.size(); ++i) {
        // emplace keeps the first record of a name
        exactIndex_.emplace(table_[i].SiteName, static_cast<int>(i));
        foldedIndex_.emplace(SiteNameKey(table_[i].SiteName), static_cast<int>(i));
    }
}

void SiteDatabase::SetTable(SiteTable table) {
    table_ = std::move(table);
    RebuildNameIndex();
    View().RequestIndexes();
    View().RefreshSites();
}

std::vector<std::string> DropCaseClashes(SiteTable& table) {
    std::vector<std::string> dropped;
    std::set<std::string> seen;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!seen.insert(SiteNameKey(table[i].SiteName)).second) {
            dropped.push_back(table[i].SiteName);
            continue;
        }
        if (kept != i)
            table[kept] = std::move(table[i]);
        ++kept;
    }
    table.resize(kept);
    return dropped;
}

void SiteDatabase::LoadSites() {
    table_.clear();
    skipped_.clear();
    clashes_.clear();
    RebuildNameIndex();
    SiteTable table = ParseSiteIndex(
        platform::LoadFileToString(config_.AppFolder / "Sites" / "sites.dat"), &skipped_);
    // Accounts, statistics and status are found by SameSiteName: a second spelling of a
    // name would take the first site's account.
    clashes_ = DropCaseClashes(table);
    SetTable(std::move(table));
}

void SiteDatabase::CheckSitesComplexity() {
    // The counts kept from the last start spare opening every archive again.
    ArchiveEntryCache counts(config_.AppFolder / "Sites" / ArchiveEntryCache::kFileName);
    for (std::size_t i = table_.size(); i-- > 0;) {
        if (counts.Entries(ArchivePath(table_[i].SiteName)) > 0)
            continue;
        if (i + 1 != table_.size())
            table_[i] = std::move(table_.back());
        table_.pop_back();
    }
    counts.Save();
    RebuildNameIndex();
}

std::filesystem::path SiteDatabase::ArchivePath(std::string_view siteName) const {
    if (!IsSafeSiteName(siteName))
        return {};  // opens as an archive with no entries
    return config_.AppFolder / "Sites" / (std::string(siteName) + ".dat");
}

}  // namespace sitedb
