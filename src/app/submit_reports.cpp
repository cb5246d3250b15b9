#include "app/submit_reports.h"

#include <cstdlib>
#include <string_view>

#include "app/main_state.h"
#include "engine/wizard/error_analysis.h"
#include "product/product_session.h"
#include "sitedb/site_database.h"

namespace app {

namespace {

const sitedb::SitesR* SiteOf(const MainState& state, std::string_view site) {
    if (!state.Sites)
        return nullptr;
    const int index = state.Sites->FindDBIndex(site);
    return index < 0 ? nullptr : &state.Sites->Site(index);
}

std::vector<engine::ReportSite> ReportSites(const std::vector<engine::SiteHistory>& rows,
                                            const MainState& state) {
    std::vector<engine::ReportSite> sites;
    sites.reserve(rows.size());
    for (const engine::SiteHistory& row : rows) {
        engine::ReportSite site;
        site.Site = row.Site;
        site.Text = row.Text;
        if (const sitedb::SitesR* record = SiteOf(state, row.Site)) {
            site.Url = record->URL;
            site.Category = record->Category;
        }
        sites.push_back(std::move(site));
    }
    return sites;
}

std::vector<engine::ErrorReportRow> ReportRows(const std::vector<engine::ErrorListRow>& rows,
                                               const MainState& state) {
    std::vector<engine::ErrorReportRow> out;
    out.reserve(rows.size());
    for (const engine::ErrorListRow& row : rows) {
        engine::ErrorReportRow r{.Site = row.Site,
                                 .Url = {},
                                 .Problem = row.Problem,
                                 .Reason = row.Reason,
                                 .Solution = row.Solution};
        if (const sitedb::SitesR* record = SiteOf(state, row.Site))
            r.Url = record->URL;
        out.push_back(std::move(r));
    }
    return out;
}

std::string ValueAt(const std::vector<std::string>& values, std::size_t index) {
    return index < values.size() ? values[index] : "0";
}

const platform::IClock& ClockOf(const MainState& state) {
    return state.Clock ? *state.Clock : static_cast<const platform::IClock&>(state.SystemClock);
}

}  // namespace

engine::SubmissionReportInput SubmissionReportFrom(const engine::SubmissionHistory& history,
                                                   const MainState& state,
                                                   const EditorNames& editor) {
    engine::SubmissionReportInput in;
    if (state.Product) {
        in.Program_Name = state.Product->Values.Program_Name;
        in.Program_Version = state.Product->Values.Program_Version;
    }
    in.EditorProgramName = editor.ProgramName;
    in.EditorVersion = editor.Version;
    // The step 5 values in the order of their captions.
    const std::vector<std::string>& v = history.Values;
    in.SitesSubmitted = ValueAt(v, 0);
    in.SuccessfulSubmissions = ValueAt(v, 1);
    in.FailedSubmissions = ValueAt(v, 2);
    in.SubmissionTime = ValueAt(v, 3);
    in.Percentage = ValueAt(v, 4);
    in.EmailsSent = ValueAt(v, 5);
    in.HttpRequests = ValueAt(v, 6);
    in.FtpRequests = ValueAt(v, 9);
    in.HTTPBytesSent = std::to_string(history.Totals.HTTPBytesSent);
    in.HTTPBytesReceived = std::to_string(history.Totals.HTTPBytesReceived);
    in.Successful = ReportSites(history.Successful, state);
    in.Failed = ReportSites(history.Failed, state);
    in.Skipped = ReportSites(history.Skipped, state);
    in.Now = ClockOf(state).Now();
    return in;
}

engine::ErrorReportHtmlInput ErrorReportHtmlFrom(const std::vector<engine::ErrorListRow>& rows,
                                                 const MainState& state,
                                                 const EditorNames& editor) {
    engine::ErrorReportHtmlInput in;
    if (state.Product) {
        in.Program_Name = state.Product->Values.Program_Name;
        in.Program_Version = state.Product->Values.Program_Version;
    }
    in.EditorProgramName = editor.ProgramName;
    in.EditorVersion = editor.Version;
    in.Rows = ReportRows(rows, state);
    in.Now = ClockOf(state).Now();
    return in;
}

engine::ErrorReportInput ErrorReportFrom(const std::vector<engine::ErrorListRow>& rows,
                                         const MainState& state, platform::DateTime sessionDate) {
    engine::ErrorReportInput in;
    in.Rows = ReportRows(rows, state);
    const platform::DateTime now = ClockOf(state).Now();
    if (state.Product) {
        const product::ProductValues& values = state.Product->Values;
        in.ProductFolder = state.Product->ProductFolder();
        in.Program_Name = values.Program_Name;
        in.General_Email = values.General_Email;
        in.Contact_First_Name = values.Contact_First_Name;
        in.Contact_Last_Name = values.Contact_Last_Name;
        if (sessionDate == 0)
            sessionDate = engine::GetNowDate(state.AppFolder, values.Program_Name, ClockOf(state));
        in.RunFolder = engine::RunFolderPath(state.AppFolder, values.Program_Name, sessionDate);
    }
    in.TempFolder = state.SessionTempDir;
    in.Today = now;
    in.GatewayHost = state.Install.MailGatewayHost;
    in.ReportAddress = state.Install.SupportAddress;
    const Settings& s = state.Settings.Values;
    in.Proxy = HttpProxyOf(s);
    in.HTTPExpire = s.HTTPExpire;
    in.Secrets = {s.SMTPPassword, s.ProxyPassword, s.FTPProxyPassword, s.UploadFTPPassword,
                  state.Install.UpdatePassword};
    for (std::string& secret : engine::AccountSecrets(state.Accounts))
        in.Secrets.push_back(std::move(secret));
    return in;
}

}  // namespace app
