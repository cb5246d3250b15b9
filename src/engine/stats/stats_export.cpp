#include "engine/stats/stats_export.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/numbers.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_encode.h"
#include "sitedb/site_record.h"

namespace engine {

namespace {

constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

std::string Two(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// "dd mmmm yyyy" (full) or "dd mmm yyyy" with the given separator.
std::string DateText(platform::DateTime now, bool fullMonth, char separator) {
    const platform::CivilDate d = platform::DecodeDate(now);
    const std::string month = kMonths[(d.month - 1) % 12];
    return Two(d.day) + separator + (fullMonth ? month : month.substr(0, 3)) + separator +
           std::to_string(d.year);
}

std::string TimeText(platform::DateTime now) {
    const platform::CivilDateTime moment = platform::DecodeDateTime(now);
    return Two(moment.hour) + ":" + Two(moment.minute) + ":" + Two(moment.second);
}

// Text between XML tags: the entities, angle brackets too, and no character XML forbids
// (control characters, U+FFFE and U+FFFF), which a site's page may well hold.
std::string XmlText(std::string_view text) {
    std::string clean;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = platform::text::NextCodePoint(text, pos);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (c == '<')
            clean += "&lt;";
        else if (c == '>')
            clean += "&gt;";
        else if (c == '&')
            clean += "&amp;";
        else if (c == '"')
            clean += "&quot;";
        else if (c == '\'')
            clean += "&apos;";
        else
            platform::text::AppendUtf8(clean, c);
    }
    return clean;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return platform::text::Utf8ToCp1252(text);
}

std::int64_t DownloadCount(std::string_view text) {
    if (auto n = platform::ParseWholeNumber(text))
        return *n;
    std::string plain;
    for (char c : text)
        if (c != ',')
            plain += c;
    return platform::ParseWholeNumber(plain).value_or(0);
}

}  // namespace

StatsRow StatsRowOf(const sitedb::SitesR& site) {
    StatsRow row;
    row.Caption = site.SiteName;
    row.Cells = {site.Listed.str(),    site.SubmittedVersion.str(), site.ListedVersion.str(),
                 site.Downloads.str(), site.SiteRating.str(),       site.UserRating.str(),
                 site.Votes.str()};
    for (std::size_t n = 1; n <= 5; ++n)
        if (!site.StatsInfo[n])
            row.Cells[n + 1] = "---";
    return row;
}

StatsSummary SummariseStats(const std::vector<sitedb::SitesR>& sites, int shownRows,
                            std::string_view productVersion) {
    StatsSummary s;
    s.ShownSites = shownRows;
    const std::string version = platform::NormalizeFloatText(productVersion);
    for (const sitedb::SitesR& site : sites) {
        // The counts come from the sites' pages: a sum past the largest number stays there.
        if (site.StatsInfo[2]) {
            const std::int64_t count = DownloadCount(site.Downloads);
            if (__builtin_add_overflow(s.TotalDownloads, count, &s.TotalDownloads))
                s.TotalDownloads = count > 0 ? std::numeric_limits<std::int64_t>::max()
                                             : std::numeric_limits<std::int64_t>::min();
        }
        if (site.Listed == "YES")
            ++s.ListedOn;
        // A site with no listed version has not listed the latest one.
        if (!site.ListedVersion.empty() &&
            platform::NormalizeFloatText(site.ListedVersion) == version)
            ++s.LatestVersionListedOn;
    }
    return s;
}

std::string StatsXml(std::string_view name, std::string_view version, const StatsSummary& summary,
                     const std::vector<StatsRow>& rows, platform::DateTime now) {
    std::vector<std::string> l = {
        "<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>",
        "<XML_DIZ_INFO>",
        "<STATS_INFO>",
        "    <STATS_GENERATOR>Tarvolen Stats</STATS_GENERATOR>",
        "    <STATS_PRODUCT>" + XmlText(name) + "</STATS_PRODUCT>",
        "    <STATS_PRODUCT_VERSION>" + XmlText(version) + "</STATS_PRODUCT_VERSION>",
        "    <STATS_DATE>" + DateText(now, true, ' ') + "</STATS_DATE>",
        "</STATS_INFO>",
        "<STATS_SUMMARY>",
        "    <Total_Downloads>" + std::to_string(summary.TotalDownloads) + "</Total_Downloads>",
        "    <Listed_On>" + std::to_string(summary.ListedOn) + "</Listed_On>",
        "    <Latest_Version_Listed_On>" + std::to_string(summary.LatestVersionListedOn) +
            "</Latest_Version_Listed_On>",
        "    <Shown_Sites>" + std::to_string(summary.ShownSites) + "</Shown_Sites>",
        "</STATS_SUMMARY>",
        "<STATS>",
    };
    static const char* tags[7] = {
        "Listed",      "Submitted_Version", "Version_Listed", "Number_of_Downloads",
        "Site_Rating", "User_Rating",       "Number_of_Votes"};
    for (const StatsRow& row : rows) {
        l.push_back("    <SITE>");
        l.push_back("        <Name>" + XmlText(row.Caption) + "</Name>");
        for (std::size_t i = 0; i < 7; ++i) {
            const std::string cell = i > 0 && row.Cells[i] == "---" ? "" : row.Cells[i];
            l.push_back(std::string("        <") + tags[i] + ">" + XmlText(cell) + "</" + tags[i] +
                        ">");
        }
        l.push_back("    </SITE>");
    }
    l.push_back("</STATS>");
    l.push_back("</XML_DIZ_INFO>");
    return Joined(l);
}

std::string StatsHtml(std::string_view name, std::string_view version, const StatsSummary& summary,
                      const std::vector<StatsRow>& rows, platform::DateTime now) {
    const std::string n = platform::HtmlEscape(name), v = platform::HtmlEscape(version);
    const std::string date = DateText(now, true, ' ');
    const std::string head =
        R"(        <td width="10%" bgcolor="#000000"><font color="#FFFFFF"><strong>)";
    const std::string headEnd = "</strong></font></td>";
    std::vector<std::string> l = {
        "<html>",
        "<head>",
        R"(<meta http-equiv="Content-Type")",
        R"(content="text/html; charset=windows-1252">)",
        R"(<meta name="GENERATOR" content="">)",
        "<title>Tarvolen Stats report for " + n + " " + v + "</title>",
        "</head>",
        R"(<body bgcolor="#FFFFFF">)",
        "<center>",
        R"(  <table border="0" cellpadding="0" cellspacing="0" width="100%">)",
        "    <tr>",
        R"(      <td bgcolor="#FFFFFF" align="center"><b><font size="6" color="#000066">&nbsp;&nbsp;<font face="Arial, Helvetica, sans-serif">Tarvolen)",
        "        Stats Report</font></font></b></td>",
        "    </tr>",
        "  </table>",
        R"(  <center><b><font color="#FF0000" size="5" face="Arial, Helvetica, sans-serif"><center>)" +
            n + " v" + v +
            R"(</center></font><font size="5" face="Arial, Helvetica, sans-serif"></font></b></center>)",
        R"(  <center><b><font color="#000000" size="4" face="Arial, Helvetica, sans-serif"><center>)" +
            date +
            R"(</center></font><font size="5" face="Arial, Helvetica, sans-serif"></font></b></center>)",
        R"(  <div align="left"><font color="#FF0000" size="2" face="Arial, Helvetica, sans-serif">)",
        "<br><br><center>",
        R"(<table border="0" cellpadding="0" cellspacing="1" width="80%">)",
        "    <tr>",
        head + "Total Downloads" + headEnd,
        head + "Listed on" + headEnd,
        head + "Latest version listed on" + headEnd,
        head + "Sites shown" + headEnd,
        "        </tr><tr>",
    };
    for (const std::int64_t value :
         {summary.TotalDownloads, static_cast<std::int64_t>(summary.ListedOn),
          static_cast<std::int64_t>(summary.LatestVersionListedOn),
          static_cast<std::int64_t>(summary.ShownSites)})
        l.push_back(R"(        <td width="10%" bgcolor="D5E9FF">)" + std::to_string(value) +
                    "</td>");
    for (
        const char* line :
        {"    </tr>", "  </table></center>", "<br><br>", R"(<div align="center"><center>)", "",
         R"(<table border="0" cellpadding="0" cellspacing="1" width="100%">)", "    <tr>",
         R"(        <td width="20%" bgcolor="#000000"><font color="#FFFFFF"><strong>Site</strong></font></td>)"})
        l.push_back(line);
    for (const char* heading : {"Listed", "Submitted Version", "Version Listed", "No. Downloads",
                                "Site's Rating", "User's Rating", "Votes"})
        l.push_back(head + heading + headEnd);
    l.push_back("    </tr>");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const char* colour = r % 2 == 0 ? "#91E3BE" : "#D5E9FF";
        l.push_back("<tr>");
        l.push_back(std::string(R"(        <td width="20%" bgcolor=")") + colour + "\">" +
                    platform::HtmlEscape(rows[r].Caption) + "</td>");
        for (const std::string& cell : rows[r].Cells)
            l.push_back(std::string(R"(        <td width="10%" bgcolor=")") + colour + "\">" +
                        platform::HtmlEscape(cell) + "</td>");
        l.push_back("</tr>");
    }
    l.push_back("");
    l.push_back("</table>");
    l.push_back("</center></div>");
    l.push_back("    <br><br>");
    l.push_back("    <Font size=2>Tarvolen Stats Report was created " + DateText(now, false, ' ') +
                "  " + TimeText(now) + "</Font>");
    return Joined(l);
}

std::string StatsExportDefaultName(std::string_view name, std::string_view version,
                                   platform::DateTime now) {
    return std::string(name) + "_" + std::string(version) + "_Stats_" + DateText(now, false, '-') +
           ".";
}

std::string StatsExportFileName(std::string chosen, bool xml) {
    if (!chosen.empty() && chosen.back() == '.')
        chosen.pop_back();
    if (platform::EndsWithNoCase(chosen, "HTML") || platform::EndsWithNoCase(chosen, "XML"))
        return chosen;
    return chosen + (xml ? ".xml" : ".html");
}

}  // namespace engine
