/*
 * Renders the submission and error reports as HTML lines, names their files and saves them. Both
 * reports start with AddHead, whose open title cell the caller closes with the report's caption,
 * then AddProductLines. The submission report adds a totals grid and one section per outcome; the
 * error report adds a four-column table of rows. Every caller-supplied text is HTML-escaped, and
 * site names link only to http or https addresses. ReportBytes joins the lines with CR LF and
 * converts them from UTF-8 to CP1252 for SaveReport.
 */
#include "engine/reports/html_reports.h"

#include <cmath>
#include <cstdio>

#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_encode.h"

namespace engine {

namespace {

// Indexed by (month + 11) % 12, so month 1 gives "Jan" and 12 gives "Dec".
constexpr const char* kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Zero-padded to two digits, e.g. 9 gives "09".
std::string Two(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// E.g. day 5 of month 3 with '-' gives "05-Mar-" followed by the year.
std::string DateText(platform::DateTime day, char separator) {
    const platform::CivilDate d = platform::DecodeDate(day);
    return Two(d.day) + separator + kShortMonths[(d.month + 11) % 12] + separator +
           std::to_string(d.year);
}

// "dd mmm yyyy  hh:mm:ss", two blanks before the hour.
std::string CreatedText(platform::DateTime now) {
    // E.g. 14:07:09 on day 5 of month 3 gives "05 Mar ", the year, two blanks and "14:07:09".
    const platform::CivilDateTime moment = platform::DecodeDateTime(now);
    return DateText(now, ' ') + "  " + Two(moment.hour) + ":" + Two(moment.minute) + ":" +
           Two(moment.second);
}

bool IsWebAddress(std::string_view url) {
    return platform::StartsWithNoCase(url, "http://") ||
           platform::StartsWithNoCase(url, "https://");
}

// The site's link; an address that is not a web page gets no href, so the page opens nothing
// else when the name is clicked.
std::string SiteAnchor(const std::string& url, const std::string& site) {
    // Both texts are HTML-escaped, so a quote or '<' in a URL or name cannot end the href
    // attribute or the tag early.
    if (!IsWebAddress(url))
        return "<a target=\"_blank\">" + platform::HtmlEscape(site) + "</a>";
    return "<a target=\"_blank\" href=\"" + platform::HtmlEscape(url) + "\">" +
           platform::HtmlEscape(site) + "</a>";
}

// Slashes and backslashes in the joined name become '_', so a version such as "1/2" yields "1_2"
// and the name stays a single file in its folder.
std::string NoSeparators(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return name;
}

// The head ends inside an open table cell; each caller appends its report's caption and the tags
// that close that cell, its row and its table. The title is escaped here, so callers pass it
// unescaped.
void AddHead(platform::Lines& out, const std::string& title) {
    out.insert(out.end(), {
                              "<html>",
                              "<head>",
                              "<meta http-equiv=\"Content-Type\"",
                              "content=\"text/html; charset=iso-8859-1\">",
                              "<meta name=\"GENERATOR\" content=\"\">",
                              "<title>" + platform::HtmlEscape(title) + "</title>",
                              "</head>",
                              "<body bgcolor=\"#FFFFFF\">",
                              "<center>",
                              "  <table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" "
                              "width=\"100%\">",
                              "    <tr>",
                              "      <td bgcolor=\"#FFFFFF\" align=\"center\"><b><font size=\"6\" "
                              "color=\"#000066\">&nbsp;&nbsp;<font face=\"Arial, Helvetica, "
                              "sans-serif\">Tarvolen",
                          });
}

// Shows the escaped name and version as one centered line, e.g. "Editor" and "3.2" give "Editor
// v3.2".
void AddProductLines(platform::Lines& out, const std::string& name, const std::string& version) {
    out.push_back(
        "  <center><b><font color=\"#FF0000\" size=\"5\" face=\"Arial, Helvetica, "
        "sans-serif\"><center>" +
        platform::HtmlEscape(name) + " v" + platform::HtmlEscape(version) +
        "</center></font><font size=\"5\" face=\"Arial, Helvetica, "
        "sans-serif\"></font></b></center>");
    out.push_back(
        "  <div align=\"left\"><font color=\"#FF0000\" size=\"2\" face=\"Arial, "
        "Helvetica, sans-serif\">");
}

// One caption and value of the totals grid; captions are literals written as they are, values are
// escaped on output.
struct TotalCell {
    const char* Caption;
    std::string Value;
};

// Values arrive as ready-made text from the caller; this only escapes and places them.
void AddTotals(platform::Lines& out, const SubmissionReportInput& in) {
    // Four rows of three cells, read row by row; the two FTP byte counts are the literal "0".
    const TotalCell rows[4][3] = {
        {{"Site submitted", in.SitesSubmitted},
         {"Percentage", in.Percentage},
         {"Total HTTP Bytes Sent", in.HTTPBytesSent}},
        {{"Successful submissions", in.SuccessfulSubmissions},
         {"Total E-Mails sent", in.EmailsSent},
         {"Total FTP Requests", in.FtpRequests}},
        {{"Failed submissions", in.FailedSubmissions},
         {"Total HTTP Requests", in.HttpRequests},
         {"Total FTP Bytes Received", "0"}},
        {{"Sumbission Time", in.SubmissionTime},
         {"Total HTTP Bytes Received", in.HTTPBytesReceived},
         {"Total FTP Bytes Sent", "0"}},
    };
    // Each cell becomes a grey caption cell and a value cell, so every table row holds six cells.
    for (int r = 0; r < 4; ++r) {
        out.push_back("    <tr>");
        for (int c = 0; c < 3; ++c) {
            const TotalCell& cell = rows[r][c];
            out.push_back("        <td align=\"center\" width=\"170\" bgcolor=\"#C0C0C0\"><font");
            out.push_back(std::string("        size=\"2\">") + cell.Caption + "</font></td>");
            const std::string value = platform::HtmlEscape(cell.Value);
            // The bottom-right value cell lacks the empty font tag; elsewhere first-column values
            // are 12% wide and the others 13%.
            if (r == 3 && c == 2)
                out.push_back("        <td align=\"center\" width=\"13%\"><b>" + value +
                              "</b></td>");
            else
                out.push_back(std::string("        <td align=\"center\" width=\"") +
                              (c == 0 ? "12%" : "13%") + "\"><font size=\"2\"></font><b>" + value +
                              "</b></td>");
        }
        out.push_back("    </tr>");
    }
}

// The order of the values indexes kWords and kResults in AddSection.
enum class Section { Successful, Failed, Skipped };

void AddSection(platform::Lines& out, Section section, const std::vector<ReportSite>& sites) {
    // An empty list writes nothing, not even the section's banner.
    if (sites.empty())
        return;
    static constexpr const char* kWords[] = {"SUCCESSFUL", "FAILED", "SKIPPED"};
    static constexpr const char* kResults[] = {"Success", "Failure", "Skipped"};
    const auto index = static_cast<int>(section);
    // Only the successful section starts without line breaks; when it is empty, the failed section
    // shows first and still gets them.
    out.push_back(section == Section::Successful ? "<div align=\"center\">"
                                                 : "<br><br><div align=\"center\">");
    // The banner shows the section's word in capitals, white on a dark blue row.
    out.insert(
        out.end(),
        {
            "<center><table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">",
            "    <tr>",
            "        <td width=\"100%\" bgcolor=\"#000080\"><p align=\"center\"><font",
            std::string("        color=\"#FFFFFF\" size=\"6\">") + kWords[index] + "</font></p>",
            "        </td>",
            "    </tr>",
            "</table></center></div>",
        });
    // Each site gets its own table: the linked name in the header cell and the submission history
    // beside it.
    for (const ReportSite& site : sites) {
        out.insert(out.end(),
                   {
                       "<br><br><table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
                       "width=\"900\" bgcolor=\"#CCCCCC\">",
                       "    <tr bgcolor=\"#CCCCCC\">",
                       "        <th align=\"left\" valign=\"top\" width=\"200\" nowrap><div",
                       "        align=\"left\">",
                       "",
                       "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">",
                       "            <tr>",
                       "                <td width=\"100%\" bgcolor=\"#000000\"><strong><font "
                       "color=\"FFFFFF\">" +
                           SiteAnchor(site.Url, site.Site) + "</font></strong></td>",
                       "            </tr>",
                       "</table>",
                       "",
                       "        </div></th>",
                       "        <td valign=\"top\" rowspan=\"11\" width=\"700\"><div",
                       "        align=\"left\"><table border=\"0\" cellpadding=\"0\"",
                       "        cellspacing=\"0\" width=\"100%\">",
                       "            <tr>",
                       "                <td width=\"100%\"><div align=\"left\"><table",
                       "                border=\"0\" cellpadding=\"0\" cellspacing=\"0\"",
                       "                width=\"100%\">",
                       "                    <tr>",
                       "                        <td valign=\"top\" width=\"100%\"",
                       "                        bgcolor=\"#8EB3EA\">Submission",
                       "                        history:</td>",
                       "                    </tr>",
                       "                    <tr>",
                       "                        <td width=\"100%\" bgcolor=\"#FFFFFF\">" +
                           platform::HtmlEscape(site.Text) + "</td>",
                       "                    </tr>",
                       "                </table>",
                       "                </div></td>",
                       "            </tr>",
                   });
        // The category row appears only for successful sites whose category is not "-".
        if (section == Section::Successful && site.Category != "-")
            out.insert(out.end(), {
                                      "            <tr>",
                                      "                        <td width=\"100%\" "
                                      "bgcolor=\"#FFFFFF\"><strong>Category: " +
                                          platform::HtmlEscape(site.Category) + "</strong></td>",
                                      "            </tr>",
                                  });
        // The result text follows the section: "Success", "Failure" or "Skipped".
        out.insert(out.end(), {
                                  "            <tr>",
                                  std::string("                        <td width=\"100%\" "
                                              "bgcolor=\"#FFFFFF\"><strong>Result: ") +
                                      kResults[index] + "</strong></td>",
                                  "            </tr>",
                                  "",
                                  "        </table>",
                                  "        </div></td>",
                                  "    </tr>",
                                  "</table>",
                              });
    }
}

}  // namespace

// Order: head and caption, product lines, totals grid, successful, failed and skipped sections,
// then the creation stamp from in.Now.
platform::Lines SubmissionReportLines(const SubmissionReportInput& in) {
    platform::Lines out;
    AddHead(out, "Tarvolen Submission report for " + in.Program_Name + " " + in.Program_Version);
    out.insert(out.end(), {
                              "        Submission Report</font></font></b></td>",
                              "    </tr>",
                              "  </table>",
                          });
    AddProductLines(out, in.EditorProgramName, in.EditorVersion);
    out.push_back("    <br><br>");
    out.push_back("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">");
    AddTotals(out, in);
    out.push_back("</table>");
    out.push_back("    <br><br>");
    AddSection(out, Section::Successful, in.Successful);
    AddSection(out, Section::Failed, in.Failed);
    AddSection(out, Section::Skipped, in.Skipped);
    out.push_back("    <br><br>");
    out.push_back("    <Font size=2>Submission Report was created " + CreatedText(in.Now) +
                  "</Font>");
    return out;
}

// Lists every row of in.Rows, including those ReportedRows drops from the sent report.
platform::Lines ErrorReportLines(const ErrorReportHtmlInput& in) {
    platform::Lines out;
    AddHead(out, "Tarvolen Error report for " + in.Program_Name + " " + in.Program_Version);
    out.insert(out.end(), {
                              "        Error Report</font></font></b></td>",
                              "    </tr>",
                              "  </table>",
                          });
    AddProductLines(out, in.EditorProgramName, in.EditorVersion);
    out.insert(out.end(),
               {
                   "<br><br>",
                   "<div align=\"center\"><center>",
                   "",
                   "<table border=\"0\" cellpadding=\"0\" cellspacing=\"1\" width=\"100%\">",
                   "    <tr>",
                   "        <td width=\"10%\" bgcolor=\"#000000\"><font "
                   "color=\"#FFFFFF\"><strong>Site</strong></font></td>",
                   "        <td width=\"20%\" bgcolor=\"#000000\"><font "
                   "color=\"#FFFFFF\"><strong>Problem</strong></font></td>",
                   "        <td width=\"30%\" bgcolor=\"#000000\"><font "
                   "color=\"#FFFFFF\"><strong>Possible",
                   "        Reason</strong></font></td>",
                   "        <td width=\"40%\" bgcolor=\"#000000\"><font "
                   "color=\"#FFFFFF\"><strong>Suggested",
                   "        Solution</strong></font></td>",
                   "    </tr>",
                   "",
               });
    // Each row gives four cells: the linked site, then the escaped problem, reason and solution.
    for (const ErrorReportRow& row : in.Rows) {
        out.insert(out.end(), {
                                  "    <tr>",
                                  "        <td width=\"10\" bgcolor=\"#D5E9FF\">" +
                                      SiteAnchor(row.Url, row.Site) + "</td>",
                                  "        <td width=\"10%\" bgcolor=\"#D5E9FF\">" +
                                      platform::HtmlEscape(row.Problem) + "</td>",
                                  "        <td width=\"30%\" bgcolor=\"#D5E9FF\">" +
                                      platform::HtmlEscape(row.Reason) + "</td>",
                                  "        <td width=\"50%\" bgcolor=\"#D5E9FF\">" +
                                      platform::HtmlEscape(row.Solution) + "</td>",
                                  "    </tr>",
                              });
    }
    // Closes the table and the centered block, then adds the creation stamp.
    out.insert(out.end(),
               {
                   "</table>",
                   "</center></div>",
                   "    <br><br>",
                   "    <Font size=2>Error Report was created " + CreatedText(in.Now) + "</Font>",
               });
    return out;
}

std::string SubmissionReportFileName(const std::string& programName, const std::string& version,
                                     platform::DateTime today) {
    // E.g. "Tool", "2.1" and day 5 of month 3 give "Tool_2.1_05-Mar-", the year and ".html".
    return NoSeparators(programName + "_" + version + "_" + DateText(today, '-') + ".html");
}

std::string ErrorReportFileName(const std::string& programName, const std::string& version,
                                platform::DateTime today) {
    // Same shape with "_errors_" before the date, so the two reports of one day get different
    // names.
    return NoSeparators(programName + "_" + version + "_errors_" + DateText(today, '-') + ".html");
}

std::string ReportBytes(const platform::Lines& lines) {
    std::string text;
    // Every line, the last included, ends with CR LF before the whole text is converted from UTF-8
    // to CP1252.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return platform::text::Utf8ToCp1252(text);
}

void SaveReport(const std::filesystem::path& path, const platform::Lines& lines) {
    platform::WriteFileAtomic(path, ReportBytes(lines));
}

}  // namespace engine
