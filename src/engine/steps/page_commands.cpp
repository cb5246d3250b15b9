#include "engine/steps/page_commands.h"

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "engine/steps/page_lines.h"
#include "engine/steps/placeholders.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_helpers.h"

namespace engine {

namespace {

using platform::AsciiUpper;

bool ContainsDigit(std::string_view word) {
    for (char c : word) {
        if (c >= '0' && c <= '9')
            return true;
    }
    return false;
}

int ParseFormNumber(const std::string& argument) {
    std::size_t i = 0;
    while (i < argument.size() && argument[i] == ' ')
        ++i;
    std::size_t end = argument.size();
    while (end > i && argument[end - 1] == ' ')
        --end;
    std::size_t digits = i;
    if (digits < end && (argument[digits] == '-' || argument[digits] == '+'))
        ++digits;
    bool ok = digits < end && end - digits <= 9;
    for (std::size_t k = digits; ok && k < end; ++k)
        ok = argument[k] >= '0' && argument[k] <= '9';
    if (!ok)
        throw PageCommandError("FINDFORM needs a form number, not '" + argument + "'");
    return std::stoi(argument.substr(i, end - i));
}

}  // namespace

bool HasRunnablePageCommands(const std::vector<std::string>& commands) {
    return !commands.empty() && commands.size() % 2 == 0;
}

std::string NormalisePageText(std::string_view bytes, std::string_view extraBlankBytes) {
    bool extra[256] = {};
    for (char c : extraBlankBytes)
        extra[static_cast<unsigned char>(c)] = true;

    std::string lines;
    lines.reserve(bytes.size() + bytes.size() / 16 + 1);
    // Each line ends in a blank.
    ForEachPageLine(bytes, [&](std::string_view line) {
        for (std::size_t i = 0; i < line.size();) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == '\r') {
                ++i;
            } else if (c == '\t' || extra[c]) {
                lines.push_back(' ');
                ++i;
            } else if (c < 0x80) {
                lines.push_back(static_cast<char>(c));
                ++i;
            } else {
                // A non-breaking space is a blank, as U+00A0 in UTF-8 or as a lone byte A0;
                // other characters pass whole so no UTF-8 sequence is broken.
                std::size_t next = i;
                const char32_t cp = platform::text::NextCodePoint(line, next);
                const bool invalid = next == i + 1;
                if (cp == 0xA0 || (invalid && c == 0xA0)) {
                    lines.push_back(' ');
                } else {
                    lines.append(line.substr(i, next - i));
                }
                i = next;
            }
        }
        lines.push_back(' ');
    });

    // Decoding and shrinking only shorten the text, so both work over it in place and a large
    // page is not held twice more.
    platform::DecodeXmlEntitiesInPlace(lines);
    std::size_t w = 0;
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const char c = lines[r];
        if (c == ' ' && w > 0 && lines[w - 1] == ' ')
            continue;
        lines[w++] = c;
    }
    lines.resize(w);
    return lines;
}

namespace {

// Where a scattered match walking on from q lands next: past markup, and also past blanks and
// CRs while the matched text ends with a blank. Walks the text itself; should pages make the
// attempts walk the same markup again and again, it switches to tables built once, so every
// attempt costs at most one step per pattern character and the whole scan stays linear.
class MatchSkipper {
  public:
    explicit MatchSkipper(std::string_view text)
        : text_(text), lastGt_(text.rfind('>')), budget_(4 * text.size() + 4096) {}

    std::size_t Skip(std::size_t q, bool blanks) {
        if (!skipTag_.empty())
            return blanks ? skipBlank_[q] : skipTag_[q];
        const std::size_t start = q;
        const std::size_t n = text_.size();
        while (q < n) {
            const char c = text_[q];
            if (c == '<') {
                if (lastGt_ == std::string_view::npos || lastGt_ < q)
                    return n;
                q = text_.find('>', q + 1) + 1;
            } else if (c == '>' || (blanks && (c == ' ' || c == '\r'))) {
                ++q;
            } else {
                break;
            }
        }
        work_ += q - start;
        if (work_ > budget_)
            BuildTables();
        return q;
    }

    // The last character deleted with a match that a tag follows.
    std::size_t TagEnd(std::size_t lt) const {
        if (lastGt_ == std::string_view::npos || lastGt_ <= lt)
            return std::string_view::npos;
        return text_.find('>', lt);
    }

  private:
    void BuildTables() {
        const std::size_t n = text_.size();
        skipTag_.assign(n + 1, static_cast<std::uint32_t>(n));
        skipBlank_.assign(n + 1, static_cast<std::uint32_t>(n));
        std::size_t nextGt = n;
        for (std::size_t q = n; q-- > 0;) {
            const char c = text_[q];
            if (c == '>') {
                nextGt = q;
                skipTag_[q] = skipTag_[q + 1];
                skipBlank_[q] = skipBlank_[q + 1];
            } else if (c == '<') {
                skipTag_[q] = nextGt == n ? static_cast<std::uint32_t>(n) : skipTag_[nextGt + 1];
                skipBlank_[q] =
                    nextGt == n ? static_cast<std::uint32_t>(n) : skipBlank_[nextGt + 1];
            } else {
                skipTag_[q] = static_cast<std::uint32_t>(q);
                skipBlank_[q] =
                    (c == ' ' || c == '\r') ? skipBlank_[q + 1] : static_cast<std::uint32_t>(q);
            }
        }
    }

    std::string_view text_;
    std::size_t lastGt_;
    std::size_t budget_;
    std::size_t work_ = 0;
    std::vector<std::uint32_t> skipTag_, skipBlank_;
};

}  // namespace

namespace {

// Writes an unsmarted text into the buffer it reads: the output never runs ahead of the
// input (a replaced span is at least as long as the pattern), and matching only reads ahead.
struct InPlaceOutput {
    char* data;
    std::size_t size = 0;
    void push_back(char c) { data[size++] = c; }
    void append(std::string_view s) {
        for (char c : s)
            data[size++] = c;
    }
};

template <class Output>
void UnsmartInto(std::string_view text, std::string_view pattern, Output& out) {
    const std::size_t n = text.size();
    const std::size_t m = pattern.size();
    const char first = AsciiUpper(pattern[0]);
    MatchSkipper skipper(text);

    std::size_t p = 0;
    while (p < n) {
        if (AsciiUpper(text[p]) != first) {
            out.push_back(text[p++]);
            continue;
        }
        // A scattered match from p; it ends at the first character that does not fit.
        std::size_t matchEnd = p;
        bool matched = m == 1;
        bool endsBlank = text[p] == ' ';
        std::size_t q = p + 1;
        for (std::size_t k = 1; k < m && !matched;) {
            q = skipper.Skip(q, endsBlank);
            if (q >= n || AsciiUpper(text[q]) != AsciiUpper(pattern[k]))
                break;
            endsBlank = text[q] == ' ';
            if (++k == m) {
                matched = true;
                matchEnd = q;
            }
            ++q;
        }
        if (!matched) {
            out.push_back(text[p++]);
            continue;
        }
        std::size_t deleteEnd = matchEnd;  // last deleted character
        const std::size_t after = matchEnd + 1;
        if (after + 1 < n && text[after] == '<') {
            if (const std::size_t gt = skipper.TagEnd(after); gt != std::string_view::npos) {
                deleteEnd = gt;
            }
        }
        out.append(pattern);
        // The first character after the inserted text is passed over unexamined.
        if (deleteEnd + 1 < n)
            out.push_back(text[deleteEnd + 1]);
        p = deleteEnd + 2;
    }
}

}  // namespace

std::string Unsmart(std::string_view text, std::string_view pattern) {
    if (pattern.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    UnsmartInto(text, pattern, out);
    return out;
}

void UnsmartInPlace(std::string& text, std::string_view pattern) {
    if (pattern.empty() || text.empty())
        return;
    InPlaceOutput out{text.data()};
    UnsmartInto(std::string_view(text), pattern, out);
    text.resize(out.size);
}

std::string CleanExtractedValue(std::string_view value) {
    for (char stop : {'&', ')', '[', ']'}) {
        if (const std::size_t at = value.find(stop); at != std::string_view::npos) {
            value = value.substr(0, at);
        }
    }
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] == ' ' && value[i - 1] != ' ') {
            value = value.substr(0, i);
            break;
        }
    }
    return platform::TrimTrailingSpaces(platform::TrimLeadingSpaces(value));
}

SplitArgument SplitVariableArgument(std::string_view argument) {
    SplitArgument split;
    const std::size_t blank = argument.rfind(' ');
    if (blank == std::string_view::npos)
        return split;
    split.HasBlank = true;
    split.Marker = std::string(argument.substr(0, blank));
    const std::string_view name = argument.substr(blank + 1);
    for (int i = 0; i < 10; ++i) {
        if (name == "|Custom" + std::to_string(i + 1) + "|")
            split.Variable = i;
    }
    return split;
}

namespace {

// The first word of the value after each occurrence of a version marker, read so that a page
// with many occurrences is still read about once: blank runs and words are looked at once,
// and a word that holds several occurrences answers for each of them from what was noted.
class VersionWordReader {
  public:
    VersionWordReader(std::string_view text, bool rejectOs2) : text_(text), rejectOs2_(rejectOs2) {}

    // The version at the value that begins at s0 (just after the marker); empty when the
    // value holds no version.
    std::string VersionAt(std::size_t s0) {
        const std::size_t n = text_.size();
        std::size_t s = s0;
        if (s < n && IsQuote(text_[s]))
            ++s;  // a quoted value; it ends at the next quote like an unquoted one
        const std::size_t ws = SkipBlanks(s);
        if (ws >= n || IsValueEnd(text_[ws]))
            return {};
        const Word& word = WordAt(ws);
        if (word.Holds(kPro, ws) || word.Holds(kElite, ws) ||
            (word.Holds(kLite, ws) && word.Holds(kDeluxe, ws)) ||
            (rejectOs2_ && word.Holds(kOs2, ws))) {
            return {};
        }
        if (!word.Holds(kDigit, ws) && !word.Holds(kBuild, ws) && !word.Holds(kBeta, ws) &&
            !word.Holds(kAlpha, ws)) {
            return {};
        }
        // A version is found: the remaining words are read once.
        std::string version(text_.substr(ws, word.end - ws));
        version.push_back(' ');
        std::size_t q = word.end;
        for (;;) {
            while (q < n && text_[q] == ' ')
                ++q;
            if (q >= n || IsValueEnd(text_[q]))
                break;
            const std::size_t e = WordEnd(q);
            const std::string_view next = text_.substr(q, e - q);
            if (!ContainsDigit(next) && !platform::TextContainsNoCase(next, "Build") &&
                !platform::TextContainsNoCase(next, "Beta") &&
                !platform::TextContainsNoCase(next, "Alpha")) {
                break;
            }
            version.append(next);
            version.push_back(' ');
            q = e;
        }
        return version;
    }

  private:
    enum Needle { kPro, kElite, kLite, kDeluxe, kOs2, kBuild, kBeta, kAlpha, kDigit, kNeedles };

    // A word from begin to end, with the last start of each needle in it.
    struct Word {
        std::size_t begin = 0, end = 0;
        std::array<std::size_t, kNeedles> lastStart{};
        bool Holds(Needle needle, std::size_t from) const {
            return lastStart[needle] != std::string_view::npos && lastStart[needle] >= from;
        }
    };

    static bool IsQuote(char c) { return c == '"' || c == '\''; }
    static bool IsValueEnd(char c) { return c == '<' || c == '>' || IsQuote(c); }

    std::size_t WordEnd(std::size_t q) const {
        const std::size_t e = text_.find_first_of(" <>\"'", q);
        return e == std::string_view::npos ? text_.size() : e;
    }

    std::size_t SkipBlanks(std::size_t s) {
        // Values are read in page order: a start inside the blank run read last ends there too.
        if (s >= blankFrom_ && s < blankTo_)
            return blankTo_;
        std::size_t q = s;
        while (q < text_.size() && text_[q] == ' ')
            ++q;
        blankFrom_ = s;
        blankTo_ = q;
        return q;
    }

    // The word from ws, read once: its end, its last digit and the last start of each
    // needle. No needle holds a byte that ends a word, so a needle found from a byte of the
    // word lies inside it.
    const Word& WordAt(std::size_t ws) {
        if (ws >= word_.begin && ws < word_.end)
            return word_;
        static constexpr std::string_view kTexts[] = {"PRO",  "ELITE", "LITE", "DELUXE",
                                                      "OS/2", "BUILD", "BETA", "ALPHA"};
        static constexpr auto kKinds = [] {
            std::array<std::uint8_t, 256> kinds{};
            for (unsigned char c : std::string_view(" <>\"'"))
                kinds[c] = kEnds;
            for (int c = '0'; c <= '9'; ++c)
                kinds[c] = kDigits;
            for (std::string_view needle : kTexts) {
                kinds[static_cast<unsigned char>(needle[0])] = kStartsNeedle;
                kinds[static_cast<unsigned char>(needle[0]) + 32] = kStartsNeedle;
            }
            return kinds;
        }();
        const std::size_t n = text_.size();
        word_.begin = ws;
        word_.lastStart.fill(std::string_view::npos);
        std::size_t q = ws;
        for (; q < n; ++q) {
            const std::uint8_t kind = kKinds[static_cast<unsigned char>(text_[q])];
            if (kind == kPlain)
                continue;
            if (kind == kEnds)
                break;
            if (kind == kDigits) {
                word_.lastStart[kDigit] = q;
                continue;
            }
            const char first = AsciiUpper(text_[q]);
            for (int k = 0; k < kDigit; ++k) {
                const std::string_view needle = kTexts[k];
                if (needle[0] == first && n - q >= needle.size() &&
                    platform::EqualsNoCase(text_.substr(q, needle.size()), needle)) {
                    word_.lastStart[k] = q;
                }
            }
        }
        word_.end = q;
        return word_;
    }

    enum ByteKind : std::uint8_t { kPlain, kEnds, kDigits, kStartsNeedle };

    std::string_view text_;
    bool rejectOs2_;
    std::size_t blankFrom_ = 0, blankTo_ = 0;
    Word word_;
};

}  // namespace

VersionSearch FindVersionAfter(std::string_view text, std::string_view marker, bool retry,
                               bool rejectOs2) {
    VersionSearch search;
    search.RestStart = text.size();
    if (marker.empty())
        return search;
    VersionWordReader reader(text, rejectOs2);
    platform::TextFinder finder(text, marker);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = finder.Find(from);
        if (at == std::string_view::npos) {
            search.RestStart = text.size();
            return search;
        }
        search.RestStart = at;
        std::string version = reader.VersionAt(at + marker.size());
        if (!version.empty()) {
            search.Found = true;
            search.Version = std::move(version);
            search.FoundAt = at;
            return search;
        }
        if (!retry)
            return search;
        // Go on from the marker's last character, but always past the occurrence's start, so
        // a one-character marker moves on too.
        from = at + (marker.size() > 1 ? marker.size() - 1 : 1);
    }
}

namespace {

// Whether a non-empty part lies inside whole.
bool LiesIn(std::string_view part, const std::string& whole) {
    const std::less_equal<const char*> notAfter;
    return !part.empty() && notAfter(whole.data(), part.data()) &&
           notAfter(part.data() + part.size(), whole.data() + whole.size());
}

// The working text of a run of commands: a part of the normalised page, or a part of the one
// text a command made from it. Cutting commands only move the part, so a run holds the page
// and at most one changed copy, and hands back the part without copying it.
class WorkingText {
  public:
    explicit WorkingText(std::string page) : page_(std::move(page)), text_(page_) {}

    std::string_view View() const { return text_; }
    bool Empty() const { return text_.empty(); }

    void Keep(std::size_t from, std::size_t count = std::string_view::npos) {
        text_ = text_.substr(from, count);
    }
    void Clear() { text_ = {}; }
    void Replace(std::string text) {
        owned_ = std::move(text);
        text_ = owned_;
    }
    void ShowPage() {
        owned_.clear();
        owned_.shrink_to_fit();
        text_ = page_;
    }
    // The working text made a text of its own, ready to be changed in place.
    std::string& Own() {
        if (LiesIn(text_, owned_)) {
            const std::size_t from = static_cast<std::size_t>(text_.data() - owned_.data());
            owned_.resize(from + text_.size());
            owned_.erase(0, from);
        } else {
            owned_.assign(text_);
        }
        return owned_;
    }
    void Owned() { text_ = owned_; }

    // The page and the part left, as the outcome keeps them.
    void HandOver(PageCommandsOutcome& out) {
        if (text_.empty()) {
            out.WorkingInPage = true;
            out.WorkingFrom = out.WorkingSize = 0;
        } else if (LiesIn(text_, page_)) {
            out.WorkingInPage = true;
            out.WorkingFrom = static_cast<std::size_t>(text_.data() - page_.data());
            out.WorkingSize = text_.size();
        } else {
            if (LiesIn(text_, owned_)) {
                out.WorkingFrom = static_cast<std::size_t>(text_.data() - owned_.data());
            } else {
                owned_.assign(text_);
                out.WorkingFrom = 0;
            }
            out.WorkingInPage = false;
            out.WorkingSize = text_.size();
            out.ChangedText = std::move(owned_);
        }
        out.NormalisedPage = std::move(page_);
    }

  private:
    std::string page_;
    std::string owned_;
    std::string_view text_;
};

// Entities are only decoded where there is an ampersand; a text without one stays where it is.
void DecodeEntities(WorkingText& text, void (*decode)(std::string&)) {
    if (text.View().find('&') == std::string_view::npos)
        return;
    decode(text.Own());
    text.Owned();
}

constexpr std::size_t npos = std::string_view::npos;

// What the commands of one run share.
struct CommandRun {
    WorkingText& text;
    PageCommandsOutcome& out;
    FieldList& names;
    FieldList& values;
    ExtractedValuesRef custom;
    const PageCommandOptions& options;

    std::string Expand(const std::string& s) const {
        return options.Expand ? options.Expand(s) : s;
    }
    void Miss() const { out.CommandsResult = "-1"; }
};

// Each command returns whether an empty working text after it counts as a miss.
using PageCommand = bool (*)(CommandRun&, const std::string& argument);

bool Unsmart(CommandRun& run, const std::string& argument) {
    const std::string pattern = run.Expand(argument);
    UnsmartInPlace(run.text.Own(), pattern);
    run.text.Owned();
    return false;
}

bool AddAsPassword(CommandRun& run, const std::string& argument) {
    run.out.NewSitePassword = run.Expand(argument);
    return false;
}

bool AddAsLogin(CommandRun& run, const std::string& argument) {
    run.out.NewSiteLogin = run.Expand(argument);
    return false;
}

bool SmartFindText(CommandRun& run, const std::string& argument) {
    const std::string marker = run.Expand(argument);
    DecodeEntities(run.text, platform::DecodeXmlEntitiesInPlace);
    const std::size_t end = platform::SmartFindTextEnd(run.text.View(), marker);
    end == npos ? run.text.Clear() : run.text.Keep(end);
    return true;
}

bool SmartFindTextBefore(CommandRun& run, const std::string& argument) {
    const std::size_t start =
        platform::SmartFindTextBeforeStart(run.text.View(), run.Expand(argument));
    start == npos ? run.text.Clear() : run.text.Keep(0, start);
    return true;
}

bool FindVersion(CommandRun& run, const std::string& argument, bool cutBefore) {
    const std::string marker = run.Expand(argument);
    const VersionSearch found = FindVersionAfter(
        run.text.View(), marker, run.out.CommandsResult != "-1", run.options.RejectOs2Version);
    if (!found.Found)
        run.Miss();
    if (!cutBefore) {
        run.text.Keep(found.RestStart);
    } else {
        run.text.Keep(0, found.RestStart + marker.size());
    }
    return true;
}

bool ExtractVersion(CommandRun& run, const std::string& argument) {
    const SplitArgument split = SplitVariableArgument(argument);
    if (!split.HasBlank) {
        run.Miss();
        return false;
    }
    const VersionSearch found =
        FindVersionAfter(run.text.View(), run.Expand(split.Marker), run.out.CommandsResult != "-1",
                         run.options.RejectOs2Version);
    if (!found.Found)
        run.Miss();
    if (split.Variable >= 0)
        run.custom[split.Variable] = found.Version;
    return true;
}

bool FindText(CommandRun& run, const std::string& argument) {
    const std::size_t at = platform::FindTextNoCase(run.text.View(), run.Expand(argument));
    at == npos ? run.text.Clear() : run.text.Keep(at);
    return true;
}

bool FindTextBefore(CommandRun& run, const std::string& argument) {
    const std::size_t at = platform::FindLastTextNoCase(run.text.View(), run.Expand(argument));
    at == npos ? run.text.Clear() : run.text.Keep(0, at);
    return true;
}

bool FindTextCutBefore(CommandRun& run, const std::string& argument) {
    // The text before the marker, without the marker's first character.
    const std::size_t at = platform::FindTextNoCase(run.text.View(), run.Expand(argument));
    at == npos ? run.text.Clear() : run.text.Keep(0, at);
    return true;
}

bool FindForm(CommandRun& run, const std::string& argument) {
    const int number = ParseFormNumber(argument);
    ExtractForm(run.text.View(), run.names, run.values, run.out.FormAction, run.out.FormMethod,
                number);
    // The page's names and values are the site's text: the step's expansions must pass over
    // them, so a field the page names "|SitePassword|" is sent as it is named.
    for (std::string& name : run.names)
        name = MarkAsData(name);
    for (std::string& value : run.values)
        value = MarkAsData(value);
    run.out.FormAction = MarkAsData(run.out.FormAction);
    if (run.names.empty())
        run.Miss();
    return false;
}

bool ReloadHtml(CommandRun& run, const std::string&) {
    if (run.options.LastCheckedPage) {
        run.text.Replace(*run.options.LastCheckedPage);
    } else {
        run.text.ShowPage();
    }
    return true;
}

bool RemoveAmps(CommandRun& run, const std::string&) {
    DecodeEntities(run.text, platform::DecodeHtmlEntitiesInPlace);
    return true;
}

bool Extract(CommandRun& run, const std::string& argument) {
    const SplitArgument split = SplitVariableArgument(argument);
    if (split.Variable < 0) {
        run.Miss();
        return false;
    }
    // Names found on a page are marked as data; the argument names them plainly.
    FieldList plainNames;
    plainNames.reserve(run.names.size());
    for (const std::string& name : run.names)
        plainNames.push_back(UnmarkData(name));
    run.custom[split.Variable] = platform::LookupParallel(plainNames, run.values, split.Marker);
    return false;
}

bool ExtractText(CommandRun& run, const std::string& argument, bool last, bool clean) {
    const SplitArgument split = SplitVariableArgument(argument);
    if (split.Variable < 0) {
        run.Miss();
        return false;
    }
    const std::string marker = run.Expand(split.Marker);
    const platform::QuotedValue value =
        last ? platform::ExtractQuotedBeforeLast(run.text.View(), marker)
             : platform::ExtractQuotedAfter(run.text.View(), marker);
    if (!value.ValueFound)
        run.Miss();
    run.custom[split.Variable] = clean ? CleanExtractedValue(value.Value) : value.Value;
    return false;
}

struct PageCommandEntry {
    std::string_view name;
    PageCommand run;
};

const PageCommandEntry kPageCommands[] = {
    {"UNSMART", Unsmart},
    {"ADDASPASSWORD", AddAsPassword},
    {"ADDASLOGIN", AddAsLogin},
    {"SMARTFINDTEXT", SmartFindText},
    {"SMARTFINDTEXTBEFORE", SmartFindTextBefore},
    {"FINDVERSION", [](CommandRun& r, const std::string& a) { return FindVersion(r, a, false); }},
    {"FINDVERSIONCUTBEFORE",
     [](CommandRun& r, const std::string& a) { return FindVersion(r, a, true); }},
    {"EXTRACTVERSION", ExtractVersion},
    {"FINDTEXT", FindText},
    {"FINDTEXTBEFORE", FindTextBefore},
    {"FINDTEXTCUTBEFORE", FindTextCutBefore},
    {"FINDFORM", FindForm},
    {"RELOADHTML", ReloadHtml},
    {"REMOVEAMPS", RemoveAmps},
    {"EXTRACT", Extract},
    {"EXTRACTTEXT",
     [](CommandRun& r, const std::string& a) { return ExtractText(r, a, false, false); }},
    {"CLEANEXTRACTTEXT",
     [](CommandRun& r, const std::string& a) { return ExtractText(r, a, false, true); }},
    {"EXTRACTTEXTBEFORE",
     [](CommandRun& r, const std::string& a) { return ExtractText(r, a, true, false); }},
    {"CLEANEXTRACTTEXTBEFORE",
     [](CommandRun& r, const std::string& a) { return ExtractText(r, a, true, true); }},
};

// Null for a word that is no command: it does nothing.
PageCommand FindPageCommand(const std::string& word) {
    for (const PageCommandEntry& entry : kPageCommands) {
        if (entry.name == word)
            return entry.run;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string_view> PageCommandWords() {
    std::vector<std::string_view> words;
    for (const PageCommandEntry& entry : kPageCommands)
        words.push_back(entry.name);
    return words;
}

PageCommandsOutcome RunPageCommands(std::string page, const std::vector<std::string>& commands,
                                    FieldList& names, FieldList& values, ExtractedValuesRef custom,
                                    const PageCommandOptions& options) {
    PageCommandsOutcome out;
    WorkingText text(std::move(page));
    CommandRun run{text, out, names, values, custom, options};
    for (std::size_t i = 0; i + 1 < commands.size(); i += 2) {
        const PageCommand command = FindPageCommand(commands[i]);
        if (command && command(run, commands[i + 1]) && text.Empty())
            run.Miss();
    }
    text.HandOver(out);
    return out;
}

PageCommandsOutcome RunSiteScript(const std::filesystem::path& lastPagePath,
                                  const std::vector<std::string>& commands, FieldList& names,
                                  FieldList& values, ExtractedValuesRef custom,
                                  const PageCommandOptions& options) {
    std::string page;
    {
        // The file's bytes go before the commands run: the run holds the page at most twice.
        const std::string bytes = platform::ReadFileOrThrow(lastPagePath);
        page = NormalisePageText(bytes, options.ExtraBlankBytes);
    }
    return RunPageCommands(std::move(page), commands, names, values, custom, options);
}

PageCommandsOutcome RunSiteScriptOnBytes(std::string_view pageBytes,
                                         const std::vector<std::string>& commands, FieldList& names,
                                         FieldList& values, ExtractedValuesRef custom,
                                         const PageCommandOptions& options) {
    return RunPageCommands(NormalisePageText(pageBytes, options.ExtraBlankBytes), commands, names,
                           values, custom, options);
}

}  // namespace engine
