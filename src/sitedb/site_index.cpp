#include "sitedb/site_database.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>

#include "platform/files/path_case.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/site_name.h"

namespace sitedb {

namespace {

using platform::AsciiUpper;

enum class Rule { Text, SetWhenYes, YesOrFalse, Disabled, StatsInfo, Request };

struct IndexTag {
    const char* text;
    Rule rule;
    FieldText SitesR::*text_field = nullptr;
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
                skipped_->push_back(site.SiteName.str());
            table_.pop_back();
        }
    }

    SiteTable table_;
    std::vector<std::string>* skipped_;
    bool open_ = false;
    bool disabled_ = false;
};

}  // namespace

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kSiteLine = "<SITE>";

// The index text given in pieces, in order, to the reader as the lines SplitLines of the
// whole text gives. A piece is split where a CR LF is not followed by an LF: SplitLines starts
// afresh there. The text is whole UTF-8, or each line of it is made so.
class IndexLines {
  public:
    IndexLines(IndexReader& reader, bool convert) : reader_(reader), convert_(convert) {}

    void Add(std::string_view bytes) {
        if (held_.empty()) {
            const std::size_t cut = LastCut(bytes);
            if (cut != std::string_view::npos) {
                Give(bytes.substr(0, cut));
                bytes.remove_prefix(cut);
            }
            held_.assign(bytes);
            return;
        }
        held_.append(bytes);
        const std::size_t cut = LastCut(held_);
        if (cut == std::string_view::npos)
            return;
        Give(std::string_view(held_).substr(0, cut));
        held_.erase(0, cut);
    }

    void Finish() {
        Give(held_);
        held_.clear();
    }

  private:
    // Just after the last CR LF that a byte other than LF follows; npos when there is none.
    static std::size_t LastCut(std::string_view text) {
        if (text.size() < 3)
            return std::string_view::npos;
        for (std::size_t at = text.rfind("\r\n", text.size() - 3); at != std::string_view::npos;
             at = at == 0 ? std::string_view::npos : text.rfind("\r\n", at - 1)) {
            if (text[at + 2] != '\n')
                return at + 2;
        }
        return std::string_view::npos;
    }

    void Give(std::string_view text) {
        std::string converted;
        if (convert_) {
            converted = platform::text::LinesToUtf8(text);
            text = converted;
        }
        for (const std::string& line : platform::SplitLines(text))
            reader_.Line(line);
    }

    IndexReader& reader_;
    const bool convert_;
    std::string held_;
};

std::size_t CountSiteLines(std::string_view text) {
    std::size_t blocks = 0;
    for (std::size_t at = text.find(kSiteLine); at != std::string_view::npos;
         at = text.find(kSiteLine, at + kSiteLine.size())) {
        ++blocks;
    }
    return blocks;
}

// What a first pass over the index finds: whether it is UTF-8 whole, and how many blocks
// it opens at most (room for the table is made once).
struct IndexSurvey {
    bool Utf8 = true;
    std::size_t Blocks = 0;
};

// The survey of a text read in pieces. A piece is checked up to its last character start, so
// no UTF-8 sequence is cut; "<SITE>" is sought with the bytes before the piece that could
// begin one.
class IndexSurveyor {
  public:
    void Add(std::string_view bytes) {
        held_.append(bytes);
        std::size_t cut = held_.size();
        for (std::size_t back = 1; back <= 4 && back <= held_.size(); ++back) {
            const auto c = static_cast<unsigned char>(held_[held_.size() - back]);
            if ((c & 0xC0) != 0x80) {
                cut = held_.size() - back;
                break;
            }
        }
        if (survey_.Utf8 && !platform::text::IsValidUtf8(std::string_view(held_).substr(0, cut)))
            survey_.Utf8 = false;
        held_.erase(0, cut);
        sought_.append(bytes);
        survey_.Blocks += CountSiteLines(sought_);
        sought_.erase(
            0, sought_.size() > kSiteLine.size() - 1 ? sought_.size() - (kSiteLine.size() - 1) : 0);
    }
    IndexSurvey Finish() {
        if (survey_.Utf8 && !platform::text::IsValidUtf8(held_))
            survey_.Utf8 = false;
        return survey_;
    }

  private:
    IndexSurvey survey_;
    std::string held_;    // the bytes after the last character start
    std::string sought_;  // the bytes that could begin a "<SITE>" that goes on in the next piece
};

SiteTable ParsePieces(const IndexSurvey& survey, std::vector<std::string>* skipped,
                      const std::function<bool(std::string&)>& nextPiece) {
    IndexReader reader(survey.Blocks, skipped);
    IndexLines lines(reader, !survey.Utf8);
    // The first bytes are held until a byte order mark can be told.
    std::string head;
    bool headGiven = false;
    const auto giveHead = [&] {
        std::string_view bytes = head;
        if (bytes.substr(0, kBom.size()) == kBom)
            bytes.remove_prefix(kBom.size());
        lines.Add(bytes);
        headGiven = true;
    };
    std::string piece;
    while (nextPiece(piece)) {
        if (headGiven) {
            lines.Add(piece);
            continue;
        }
        head += piece;
        if (head.size() >= kBom.size())
            giveHead();
    }
    if (!headGiven)
        giveHead();
    lines.Finish();
    return reader.Take();
}

// The file read in pieces of `size` bytes; false at its end.
// A file that cannot be opened or read gives no pieces.
class PieceReader {
  public:
    PieceReader(const std::filesystem::path& path, std::size_t size)
        : file_(std::fopen(platform::FindPathIgnoringCase(path).c_str(), "rb"), &std::fclose),
          size_(std::max<std::size_t>(size, 1)) {}

    bool Next(std::string& piece) {
        piece.resize(size_);
        std::size_t got = 0;
        while (file_ && got < piece.size()) {
            const std::size_t n =
                std::fread(piece.data() + got, 1, piece.size() - got, file_.get());
            got += n;
            if (n == 0) {
                if (std::ferror(file_.get()))
                    failed_ = true;
                break;
            }
        }
        piece.resize(got);
        return got > 0 && !failed_;
    }
    bool Failed() const { return failed_; }
    void Rewind() {
        if (file_)
            std::rewind(file_.get());
    }

  private:
    std::unique_ptr<FILE, int (*)(FILE*)> file_;
    const std::size_t size_;
    bool failed_ = false;
};

}  // namespace

SiteTable ParseSiteIndex(std::string_view text, std::vector<std::string>* skipped) {
    IndexSurvey survey;
    survey.Utf8 = platform::text::IsValidUtf8(text);
    survey.Blocks = CountSiteLines(text);
    return ParsePieces(survey, skipped, [&text](std::string& piece) {
        if (text.empty())
            return false;
        const std::size_t n = std::min(text.size(), kIndexPieceBytes);
        piece.assign(text.substr(0, n));
        text.remove_prefix(n);
        return true;
    });
}

SiteTable ReadSiteIndex(const std::filesystem::path& path, std::vector<std::string>* skipped,
                        std::size_t pieceBytes) {
    // Twice through the file, a piece at a time: whether it is UTF-8 decides how every line
    // is read, and the table gets its room once.
    PieceReader file(path, pieceBytes);
    IndexSurvey survey;
    {
        // The survey's buffers are gone before the table is made.
        IndexSurveyor surveyor;
        std::string piece;
        while (file.Next(piece))
            surveyor.Add(piece);
        if (file.Failed())
            return {};  // an unreadable index reads as an empty one
        survey = surveyor.Finish();
    }
    file.Rewind();
    SiteTable table =
        ParsePieces(survey, skipped, [&file](std::string& p) { return file.Next(p); });
    if (file.Failed()) {
        if (skipped)
            skipped->clear();
        return {};
    }
    return table;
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

namespace {

std::uint32_t NameHash(std::string_view name) {
    const std::size_t h = std::hash<std::string_view>{}(name);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

void SiteDatabase::FillNameSlots(std::vector<NameSlot>& slots, const SiteTable& table,
                                 bool folded) {
    std::size_t size = 16;
    while (size < table.size() * 2)
        size *= 2;
    slots.assign(size, {});
    slots.shrink_to_fit();
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string key = folded ? SiteNameKey(table[i].SiteName) : std::string();
        const std::string_view name = folded ? std::string_view(key) : table[i].SiteName.view();
        const std::uint32_t hash = NameHash(name);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            NameSlot& slot = slots[at];
            if (slot.Place == 0) {
                slot = {static_cast<std::uint32_t>(i + 1), hash};
                break;
            }
            if (slot.Hash != hash)
                continue;
            const std::string_view held = table[slot.Place - 1].SiteName;
            if (folded ? SiteNameKey(held) == name : held == name)
                break;  // the first record of a name keeps its slot
        }
    }
}

int SiteDatabase::FindNameSlot(const std::vector<NameSlot>& slots, std::string_view name,
                               bool folded) const {
    if (slots.empty())
        return -1;
    const std::string key = folded ? SiteNameKey(name) : std::string();
    if (folded)
        name = key;
    const std::uint32_t hash = NameHash(name);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const NameSlot& slot = slots[at];
        if (slot.Place == 0)
            return -1;
        if (slot.Hash != hash || slot.Place > table_.size())
            continue;
        const std::string_view held = table_[slot.Place - 1].SiteName;
        if (folded ? SiteNameKey(held) == name : held == name)
            return static_cast<int>(slot.Place - 1);
    }
}

int SiteDatabase::FindDBIndex(std::string_view name) const {
    return FindNameSlot(exactIndex_, name, false);
}

int SiteDatabase::FindDBIndexIgnoringCase(std::string_view name) const {
    return FindNameSlot(foldedIndex_, name, true);
}

void SiteDatabase::RebuildNameIndex() {
    FillNameSlots(exactIndex_, table_, false);
    FillNameSlots(foldedIndex_, table_, true);
}

void SiteDatabase::SetTable(SiteTable table) {
    table_ = std::move(table);
    RebuildNameIndex();
    View().RequestIndexes();
    View().RefreshSites();
}

std::vector<std::string> DropCaseClashes(SiteTable& table) {
    std::vector<std::string> dropped;
    std::unordered_set<std::string> seen;
    seen.reserve(table.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!seen.insert(SiteNameKey(table[i].SiteName)).second) {
            dropped.push_back(table[i].SiteName.str());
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
    SiteTable table = ReadSiteIndex(config_.AppFolder / "Sites" / "sites.dat", &skipped_);
    // Accounts, statistics and status are found by SameSiteName: a second spelling of a
    // name would take the first site's account.
    clashes_ = DropCaseClashes(table);
    SetTable(std::move(table));
}

std::filesystem::path SiteDatabase::ArchivePath(std::string_view siteName) const {
    if (!IsSafeSiteName(siteName))
        return {};  // opens as an archive with no entries
    return config_.AppFolder / "Sites" / (std::string(siteName) + ".dat");
}

}  // namespace sitedb
