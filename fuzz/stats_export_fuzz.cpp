// The statistics exports over fuzzed site records, product name and version: the XML file
// must stay well-formed with every value reading back as it was, and no value may add or
// change a tag of the HTML report.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stats/stats_export.h"
#include "fuzz_input.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "sitedb/site_record.h"

namespace {

using platform::text::AppendUtf8;
using platform::text::Cp1252ToUtf8;

// Fields of a part cut at a separator of their own, so that a value may hold CR and LF.
std::vector<std::string> Fields(std::string_view part) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= part.size(); ++i) {
        if (i == part.size() || part[i] == '\x1F') {
            fields.emplace_back(part.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A strict reader for what the export writes: the declaration, then elements without
// attributes, text with the five entities and decimal character references. The text of the
// first element of each name is kept, decoded to UTF-8.
struct XmlCheck {
    std::string error;
    std::vector<std::pair<std::string, std::string>> firstTexts;

    explicit XmlCheck(const std::string& xml) {
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>\r\n";
        if (xml.compare(0, declaration.size(), declaration) != 0) {
            error = "no declaration";
            return;
        }
        std::vector<std::string> open;
        std::string text;
        bool rootSeen = false;
        for (std::size_t i = declaration.size(); i < xml.size() && error.empty();) {
            const char c = xml[i];
            if (c == '<') {
                const bool closing = i + 1 < xml.size() && xml[i + 1] == '/';
                std::size_t j = i + (closing ? 2 : 1);
                const std::size_t nameStart = j;
                while (j < xml.size() && IsNameByte(xml[j]))
                    ++j;
                if (j == nameStart || j >= xml.size() || xml[j] != '>') {
                    error = "a tag that is not a plain element name";
                    break;
                }
                const std::string name = xml.substr(nameStart, j - nameStart);
                if (closing) {
                    if (open.empty() || open.back() != name) {
                        error = "closing tag " + name + " does not match";
                        break;
                    }
                    bool known = false;
                    for (const auto& [n, t] : firstTexts)
                        known = known || n == name;
                    if (!known)
                        firstTexts.emplace_back(name, text);
                    open.pop_back();
                } else {
                    if (open.empty() && rootSeen) {
                        error = "a second root element";
                        break;
                    }
                    rootSeen = true;
                    open.push_back(name);
                }
                text.clear();
                i = j + 1;
            } else if (c == '&') {
                const std::size_t end = xml.find(';', i);
                if (end == std::string::npos || end - i > 12) {
                    error = "an unfinished reference";
                    break;
                }
                const std::string ref = xml.substr(i + 1, end - i - 1);
                if (ref == "lt")
                    text += '<';
                else if (ref == "gt")
                    text += '>';
                else if (ref == "amp")
                    text += '&';
                else if (ref == "quot")
                    text += '"';
                else if (ref == "apos")
                    text += '\'';
                else if (ref.size() > 1 && ref[0] == '#' &&
                         ref.find_first_not_of("0123456789", 1) == std::string::npos) {
                    const unsigned long cp = std::stoul(ref.substr(1));
                    if (!IsXmlChar(static_cast<char32_t>(cp))) {
                        error = "a reference to a character XML does not allow: " + ref;
                        break;
                    }
                    AppendUtf8(text, static_cast<char32_t>(cp));
                } else {
                    error = "an unknown entity " + ref;
                    break;
                }
                i = end + 1;
            } else {
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    error = "a control character in text";
                    break;
                }
                if (c == '>' && i >= 2 && xml.compare(i - 2, 3, "]]>") == 0) {
                    error = "]]> in text";
                    break;
                }
                if (open.empty() && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                    error = "text outside the root element";
                    break;
                }
                text += Cp1252ToUtf8(std::string_view(&c, 1));
                ++i;
            }
        }
        if (error.empty() && (!open.empty() || !rootSeen))
            error = "elements left open";
    }

    const std::string* Text(std::string_view name) const {
        for (const auto& [n, t] : firstTexts)
            if (n == name)
                return &t;
        return nullptr;
    }
};

// A value as the XML file should give it back: what XML cannot hold is left out.
bool ReadsBackAs(std::string_view value, std::string& expected) {
    if (!platform::text::IsValidUtf8(value))
        return false;  // invalid bytes become U+FFFD on the way
    expected.clear();
    for (std::size_t pos = 0; pos < value.size();) {
        const char32_t cp = platform::text::NextCodePoint(value, pos);
        if (IsXmlChar(cp))
            AppendUtf8(expected, cp);
    }
    return true;
}

// The HTML's tags in order, and whether every "&" starts a reference.
std::vector<std::string> Tags(const std::string& html) {
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            const std::size_t end = html.find('>', i);
            tags.push_back(html.substr(i, end == std::string::npos ? end : end - i + 1));
            if (end == std::string::npos)
                break;
            i = end;
        } else if (html[i] == '>') {
            tags.push_back(">");  // a bare ">" outside a tag
        } else if (html[i] == '&') {
            std::size_t j = i + 1;
            if (j < html.size() && html[j] == '#')
                ++j;
            const std::size_t start = j;
            while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
                ++j;
            if (j == start || j >= html.size() || html[j] != ';')
                tags.push_back("& unescaped");
        }
    }
    return tags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const std::string name(parts[0]), version(parts[1]);

    // Nine fields a site: name, the seven values, then the published-value flags.
    const std::vector<std::string> fields = Fields(parts[3]);
    std::vector<sitedb::SitesR> sites;
    for (std::size_t i = 0; i + 9 <= fields.size() && sites.size() < 64; i += 9) {
        sitedb::SitesR& s = sites.emplace_back();
        s.SiteName = fields[i];
        s.Listed = fields[i + 1];
        s.SubmittedVersion = fields[i + 2];
        s.ListedVersion = fields[i + 3];
        s.Downloads = fields[i + 4];
        s.SiteRating = fields[i + 5];
        s.UserRating = fields[i + 6];
        s.Votes = fields[i + 7];
        const unsigned flags = fields[i + 8].empty() ? 0xFF : fields[i + 8][0];
        for (std::size_t n = 0; n < s.StatsInfo.size(); ++n)
            s.StatsInfo[n] = (flags >> n) & 1;
    }
    std::vector<engine::StatsRow> rows;
    for (const sitedb::SitesR& s : sites)
        rows.push_back(engine::StatsRowOf(s));
    const int shown = static_cast<int>(parts.Byte(4)) - 8;
    const engine::StatsSummary summary = engine::SummariseStats(sites, shown, parts[2]);
    fuzz::Require(summary.ListedOn <= static_cast<int>(sites.size()) &&
                      summary.LatestVersionListedOn <= static_cast<int>(sites.size()),
                  "the counts are counts of sites");

    // "now" as the clock gives it: a day from 1899 to 9999 and its time.
    std::uint32_t raw = 0;
    if (!parts[5].empty())
        std::memcpy(&raw, parts[5].data(), std::min<std::size_t>(parts[5].size(), sizeof raw));
    const platform::DateTime now = std::fmod(raw / 1000.0, 2958465.0);

    const std::string xml = engine::StatsXml(name, version, summary, rows, now);
    const XmlCheck check(xml);
    if (!check.error.empty()) {
        std::fprintf(stderr, "XML: %s\n", check.error.c_str());
        fuzz::Require(false, "the XML export is well-formed");
    }
    std::string expected;
    if (ReadsBackAs(name, expected))
        fuzz::Require(check.Text("STATS_PRODUCT") && *check.Text("STATS_PRODUCT") == expected,
                      "the product name reads back from the XML");
    if (!rows.empty() && ReadsBackAs(rows[0].Caption, expected))
        fuzz::Require(check.Text("Name") && *check.Text("Name") == expected,
                      "a site name reads back from the XML");

    // Every value replaced by a plain word gives the same tags.
    std::vector<engine::StatsRow> plainRows = rows;
    for (engine::StatsRow& row : plainRows) {
        row.Caption = "w";
        for (std::string& cell : row.Cells)
            cell = "w";
    }
    const std::string html = engine::StatsHtml(name, version, summary, rows, now);
    fuzz::Require(Tags(html) == Tags(engine::StatsHtml("w", "w", summary, plainRows, now)),
                  "no value changes the HTML's tags");

    const std::string chosen = engine::StatsExportDefaultName(name, version, now);
    for (const bool asXml : {true, false}) {
        const std::string file = engine::StatsExportFileName(chosen + std::string(parts[6]), asXml);
        fuzz::Require(
            platform::EndsWithNoCase(file, "XML") || platform::EndsWithNoCase(file, "HTML"),
            "the export's file name ends with its kind");
    }
    return 0;
}
