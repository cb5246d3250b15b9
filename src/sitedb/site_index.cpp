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

// What a line gives its site: the tag it holds (-1: none), its value, and for the tags that
// read the whole line, which digits 1 to 5 it holds and whether it holds "YES" in any case.
struct LineFacts {
    int Tag = -1;
    std::string Value;
    std::array<bool, 6> Digits{};
    bool Yes = false;
};

void ApplyFacts(SitesR& site, bool& disabled, LineFacts facts) {
    if (facts.Tag < 0)
        return;
    const IndexTag& tag = kIndexTags[static_cast<std::size_t>(facts.Tag)];
    switch (tag.rule) {
        case Rule::Text:
            if (tag.width && facts.Value.size() > tag.width)
                facts.Value = FixedField(facts.Value, tag.width);
            site.*tag.text_field = std::move(facts.Value);
            break;
        case Rule::SetWhenYes:
            if (facts.Value == "YES")
                site.*tag.flag = true;
            break;
        case Rule::YesOrFalse:
            site.*tag.flag = facts.Value == "YES";
            break;
        case Rule::Disabled:
            if (facts.Value == "YES")
                disabled = true;
            break;
        case Rule::StatsInfo:
            for (std::size_t digit = 1; digit <= 5; ++digit) {
                if (facts.Digits[digit])
                    site.StatsInfo[digit] = true;
            }
            break;
        case Rule::Request:
            if (facts.Yes)
                site.Request = true;
            break;
    }
}

void ApplyIndexLine(SitesR& site, bool& disabled, std::string_view line) {
    LineFacts facts;
    facts.Tag = MatchIndexTag(line);
    if (facts.Tag < 0)
        return;
    // Only what the tag's rule reads is taken from the line.
    switch (kIndexTags[static_cast<std::size_t>(facts.Tag)].rule) {
        case Rule::StatsInfo:
            for (std::size_t digit = 1; digit <= 5; ++digit)
                facts.Digits[digit] = line.find(static_cast<char>('0' + digit)) != line.npos;
            break;
        case Rule::Request:
            facts.Yes = platform::ContainsNoCase(line, "YES");
            break;
        default:
            facts.Value = platform::TagInnerText(line);
            break;
    }
    ApplyFacts(site, disabled, std::move(facts));
}

// A line of a site's block too long to hold: what ApplyIndexLine takes of it, gathered as its
// bytes pass (CRs left out already). Only its value is kept, as a text field keeps it.
// In a Windows-1252 index the value's bytes of each stretch up to an LF are kept as they
// came until the stretch is known to be UTF-8 or not.
class LongLine {
  public:
    // `final`: the bytes need no converting (or are converted already).
    void Add(std::string_view bytes, bool final) {
        // A tag or "YES" may begin in the last bytes before these.
        const std::string across = tail_ + std::string(bytes.substr(0, kTail));
        for (const std::string_view text : {std::string_view(across), bytes}) {
            const int tag = MatchIndexTag(text);
            if (tag >= 0 && (facts_.Tag < 0 || tag < facts_.Tag))
                facts_.Tag = tag;
            facts_.Yes = facts_.Yes || platform::ContainsNoCase(text, "YES");
        }
        const std::string_view end = bytes.size() >= kTail ? bytes : std::string_view(across);
        tail_.assign(end.substr(end.size() - std::min(end.size(), kTail)));
        for (const char c : bytes) {
            if (c >= '1' && c <= '5')
                facts_.Digits[static_cast<std::size_t>(c - '0')] = true;
        }
        TakeValue(bytes, final ? facts_.Value : pending_);
    }

    // The end of a stretch up to an LF of a Windows-1252 index: whether it was UTF-8.
    void EndStretch(bool utf8) {
        facts_.Value += utf8 ? pending_ : platform::text::Cp1252ToUtf8(pending_);
        pending_.clear();
    }

    LineFacts Finish() {
        facts_.Value += pending_;
        return std::move(facts_);
    }

    std::size_t HeldBytes() const { return facts_.Value.capacity() + pending_.capacity(); }

  private:
    // The bytes a tag may lie across: one fewer than the longest, "<MINIMUM_VERSION".
    static constexpr std::size_t kTail = 15;

    // The value: after the first ">" up to the next "<", every further ">" left out.
    void TakeValue(std::string_view bytes, std::string& into) {
        if (state_ == ValueState::Before) {
            const std::size_t gt = bytes.find('>');
            if (gt == bytes.npos)
                return;
            state_ = ValueState::In;
            bytes.remove_prefix(gt + 1);
        }
        if (state_ != ValueState::In)
            return;
        const std::size_t lt = bytes.find('<');
        if (lt != bytes.npos) {
            bytes = bytes.substr(0, lt);
            state_ = ValueState::After;
        }
        for (const char c : bytes) {
            if (c != '>')
                into.push_back(c);
        }
    }

    enum class ValueState { Before, In, After };
    LineFacts facts_;
    std::string tail_;
    ValueState state_ = ValueState::Before;
    std::string pending_;
};

class IndexReader {
  public:
    IndexReader(std::size_t expectedSites, std::vector<std::string>* skipped) : skipped_(skipped) {
        table_.reserve(expectedSites);
    }

    bool InBlock() const { return open_; }

    // A line too long to hold, which can only be a line of a block.
    void Long(LineFacts facts) {
        if (open_)
            ApplyFacts(table_.back(), disabled_, std::move(facts));
    }

    void Line(std::string_view line) {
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

// Whether one stretch of bytes, given in parts, is UTF-8. Each part is checked up to its last
// character start; the bytes after it wait for the next part.
class Utf8Stretch {
  public:
    void Add(std::string_view bytes) {
        if (!valid_ || bytes.empty())
            return;
        std::string joined;
        if (!tail_.empty()) {
            joined = tail_ + std::string(bytes);
            bytes = joined;
        }
        std::size_t cut = bytes.size();
        for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
            if ((static_cast<unsigned char>(bytes[bytes.size() - back]) & 0xC0) != 0x80) {
                cut = bytes.size() - back;
                break;
            }
        }
        valid_ = platform::text::IsValidUtf8(bytes.substr(0, cut));
        tail_.assign(valid_ ? bytes.substr(cut) : std::string_view());
    }
    // Whether the stretch was UTF-8; the next one starts.
    bool End() {
        const bool valid = valid_ && platform::text::IsValidUtf8(tail_);
        valid_ = true;
        tail_.clear();
        return valid;
    }

  private:
    bool valid_ = true;
    std::string tail_;
};

// The index text given in pieces, in order, to the reader as the lines SplitLines of the
// whole text gives, carrying its CR mark from one piece to the next. The text is whole UTF-8,
// or each stretch of it up to an LF is made so, as LinesToUtf8 makes it. A line is held up to
// `lineBytes`; a longer one is passed over when it stands outside a block (it cannot open
// one) and read as it passes otherwise, so an index whose lines end in LF alone, one line,
// is never held.
class IndexLines {
  public:
    IndexLines(IndexReader& reader, bool convert, std::size_t lineBytes)
        : reader_(reader), convert_(convert), lineBytes_(std::max<std::size_t>(lineBytes, 8)) {}

    void Add(std::string_view bytes) {
        while (!bytes.empty()) {
            const char* lf =
                static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
            const std::size_t n = lf ? static_cast<std::size_t>(lf - bytes.data()) : bytes.size();
            const std::string_view stretch = bytes.substr(0, n);
            // The usual line, text then CR LF, whole in the piece: read where it stands.
            if (lf && n > 0 && mode_ == Mode::Held && line_.empty() && !convert_ &&
                stretch.back() == '\r' && !std::memchr(stretch.data(), '\r', n - 1)) {
                reader_.Line(stretch.substr(0, n - 1));
                sawCr_ = true;
                bytes.remove_prefix(n + 1);
                continue;
            }
            if (!stretch.empty()) {
                if (convert_ && mode_ != Mode::Passed)
                    utf8_.Add(stretch);
                KeepWithoutCr(stretch);
                sawCr_ = stretch.back() == '\r';
            }
            if (!lf)
                return;
            bytes.remove_prefix(n + 1);
            if (sawCr_) {
                // The CR mark stays: an LF right after ends an empty line.
                EndLine();
            } else {
                Keep("\n");  // an LF after no CR stays inside the line
                EndStretch();
            }
        }
    }

    void Finish() {
        if (mode_ != Mode::Held || !line_.empty())
            EndLine();
    }

    std::size_t MostHeldBytes() const { return mostHeld_; }

  private:
    enum class Mode { Held, Read, Passed };

    void KeepWithoutCr(std::string_view bytes) {
        for (std::size_t cr; (cr = bytes.find('\r')) != bytes.npos; bytes.remove_prefix(cr + 1))
            Keep(bytes.substr(0, cr));
        Keep(bytes);
    }

    void Keep(std::string_view bytes) {
        if (bytes.empty())
            return;
        switch (mode_) {
            case Mode::Held:
                line_.append(bytes);
                Note(line_.capacity());
                if (line_.size() > lineBytes_)
                    GoLong();
                break;
            case Mode::Read:
                long_.Add(bytes, !convert_);
                Note(long_.HeldBytes());
                break;
            case Mode::Passed:
                break;
        }
    }

    void GoLong() {
        if (reader_.InBlock()) {
            mode_ = Mode::Read;
            long_ = LongLine();
            const std::string_view line(line_);
            long_.Add(line.substr(0, stretchStart_), true);
            long_.Add(line.substr(stretchStart_), !convert_);
        } else {
            mode_ = Mode::Passed;
        }
        line_.clear();
        stretchStart_ = 0;
    }

    // A stretch up to an LF ended: a Windows-1252 one is made UTF-8.
    void EndStretch() {
        if (!convert_)
            return;
        const bool utf8 = utf8_.End();
        if (mode_ == Mode::Held && !utf8) {
            const std::string made = platform::text::Cp1252ToUtf8(
                std::string_view(line_).substr(stretchStart_));
            line_.replace(stretchStart_, std::string::npos, made);
            Note(line_.capacity());
        } else if (mode_ == Mode::Read) {
            long_.EndStretch(utf8);
        }
        stretchStart_ = line_.size();
    }

    void EndLine() {
        EndStretch();
        if (mode_ == Mode::Held)
            reader_.Line(line_);
        else if (mode_ == Mode::Read)
            reader_.Long(long_.Finish());
        mode_ = Mode::Held;
        line_.clear();
        stretchStart_ = 0;
    }

    void Note(std::size_t held) { mostHeld_ = std::max(mostHeld_, held); }

    IndexReader& reader_;
    const bool convert_;
    const std::size_t lineBytes_;
    bool sawCr_ = false;
    Mode mode_ = Mode::Held;
    std::string line_;              // the line so far, CRs left out
    std::size_t stretchStart_ = 0;  // where in it the stretch since the last LF starts
    Utf8Stretch utf8_;
    LongLine long_;
    std::size_t mostHeld_ = 0;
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
                      std::size_t lineBytes, IndexReadCost* cost,
                      const std::function<bool(std::string&)>& nextPiece) {
    IndexReader reader(survey.Blocks, skipped);
    IndexLines lines(reader, !survey.Utf8, lineBytes);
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
    if (cost)
        cost->MostHeldBytes = lines.MostHeldBytes();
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
    return ParsePieces(survey, skipped, kIndexPieceBytes, nullptr, [&text](std::string& piece) {
        if (text.empty())
            return false;
        const std::size_t n = std::min(text.size(), kIndexPieceBytes);
        piece.assign(text.substr(0, n));
        text.remove_prefix(n);
        return true;
    });
}

SiteTable ReadSiteIndex(const std::filesystem::path& path, std::vector<std::string>* skipped,
                        std::size_t pieceBytes, IndexReadCost* cost) {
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
    SiteTable table = ParsePieces(survey, skipped, pieceBytes, cost,
                                  [&file](std::string& p) { return file.Next(p); });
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
