/*
 * Builds everything the demo needs: a fixed list of sites with the results they should end in, an
 * HTTP handler that plays those sites on a loopback server, an update-server folder holding the
 * built site database, and the program folder with its install file, settings, upload files and
 * product. SiteBlocks and IndexText feed WriteUpdateServerFolder, which runs the site-database
 * builder in a scratch folder and then lays out the index and one archive per site. ServeDemoSites
 * answers the paths those blocks name, with one shared account flag for the activation site kept
 * across requests. WriteDemoFolder refuses a non-empty folder that lacks its marker, rewrites the
 * install file and server settings on every call, and writes the product only when there is none.
 */
#include "tools/demo/demo_sites.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/settings.h"
#include "platform/date_time.h"
#include "platform/files/app_folder.h"
#include "platform/files/file_helpers.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "product/catalogue.h"
#include "product/product_files.h"
#include "product/product_session.h"
#include "sitedb/password_file.h"
#include "tools/lib/site_db_builder.h"

namespace demo {

namespace fs = std::filesystem;
using loopback::RecordedRequest;
using loopback::ScriptedReply;

namespace {

// Written into the folder, so that a later start knows the folder is the demo's own.
constexpr const char* kMarker = "demo-folder.txt";
// The upload file and PAD file the product's upload fields name live here; DemoUploadFile and
// DemoPadFile build their paths.
constexpr const char* kFilesFolder = "Demo Files";

// A form field as written into a step block: its name line, then its value line.
struct Field {
    std::string Name, Value;
};

// One step in the layout of a site's step block.
struct Step {
    std::string Host;
    std::string Path;
    // Block writes Method and Title verbatim, so an empty Method or Host leaves that line empty,
    // as the Downloads and Listing steps use it.
    std::string Method = "GET";
    std::string Title = "Submitting new program";
    std::vector<Field> Fields{};
    int OnFailure = -2;
    int OnSuccess = -1;  // the next step, -1 for the site's end
    std::string SuccessText{};
    std::vector<std::string> Commands{};
};

// Lays a step out as CRLF-separated lines: three "-" lines, "HTTP", host, path, method and title,
// then two lines per field, "@" to close the fields, the failure target, "Error", the success
// target and success text, and a closing "-". A step with two fields gets four lines between its
// title and "@".
std::string Block(const Step& step) {
    std::string text = "-\r\n-\r\n-\r\nHTTP\r\n" + step.Host + "\r\n" + step.Path + "\r\n" +
                       step.Method + "\r\n" + step.Title + "\r\n";
    for (const Field& f : step.Fields)
        text += f.Name + "\r\n" + f.Value + "\r\n";
    text += "@\r\n-\r\n" + std::to_string(step.OnFailure) + "\r\nError\r\n-\r\n-\r\n" +
            std::to_string(step.OnSuccess) + "\r\n" + step.SuccessText + "\r\n-";
    // Commands follow the closing "-", each on its own line, with no line break after the last
    // one.
    for (const std::string& c : step.Commands)
        text += "\r\n" + c;
    return text;
}

// An e-mail step: recipient, subject, title and body lines.
std::string MailBlock() {
    // The |...| placeholders are left for the program to fill. Unlike Block, this ends at "@",
    // with no targets, success text or commands.
    return std::string("-\r\n-\r\n-\r\nEMAIL\r\n") + kMailSiteAddress +
           "\r\nNew program: |ProgramName| |ProgramVersion|\r\nE-mail submission\r\n"
           "Program: |ProgramName|\r\nVersion: |ProgramVersion|\r\n"
           "Download: |Download1|\r\n@";
}

// The token goes into a hidden input: the Demo Downloads step 1 extracts it into |Custom1|, and
// step 2 posts it back. The relative action, downloads/submit.cgi, is routed by the server at
// /downloads/submit.cgi.
std::string FormPage(const std::string& token) {
    return "<html><body><h1>Add your program</h1>\r\n"
           "<form action=\"downloads/submit.cgi\" method=\"post\">\r\n"
           "<input type=\"hidden\" name=\"token\" value=\"" +
           token +
           "\">\r\n"
           "<input type=\"text\" name=\"title\" value=\"\">\r\n"
           "</form></body></html>\r\n";
}

// Returns a copy with its delay set. Site pages go through it, while the product files, the
// fallback and the silent reply do not, so the pace slows only the submissions.
ScriptedReply Paced(ScriptedReply reply, std::chrono::milliseconds pace) {
    reply.delay = pace;
    return reply;
}

// The plain blocks of each demo site, for the builder.
std::vector<std::pair<std::string, tools::PlainBlocks>> SiteBlocks(const std::string& hostPort) {
    // Used only by the Demo Downloads "ref" entry, on the line after "2".
    const std::string referer = "http://" + hostPort + "/downloads/referer.htm";
    // Each site maps block names (sub, numbered steps, ref, sss) to their text, and the builder
    // makes one site archive from each set. Every path named here must have an answer in
    // ServeDemoSites, or the handler's fallback page is what the run sees.
    return {
        {kPendingSite,
         {// A known account logs in; an unknown one is made and waits for its activation.
          {"sub", Block({.Host = hostPort,
                         .Path = "/activation/login.cgi",
                         .Method = "POST",
                         .Title = "Entering login",
                         .Fields = {{"login", "|SiteLogin|"}, {"password", "|SitePassword|"}},
                         .OnFailure = 1,
                         .OnSuccess = 2,
                         .SuccessText = "welcome back"})},
          {"1", Block({.Host = hostPort,
                       .Path = "/activation/signup.cgi",
                       .Method = "POST",
                       .Title = "Creating new author account",
                       .Fields = {{"login", "|SiteLogin|"}, {"password", "|SitePassword|"}},
                       .OnSuccess = -3,
                       .SuccessText = "activate"})},
          {"2", Block({.Host = hostPort,
                       .Path = "/activation/add.cgi",
                       .Method = "POST",
                       .Fields = {{"title", "|ProgramName|"}},
                       .SuccessText = "thank you"})}}},
        {"Demo Downloads",
         {{"sub", Block({.Host = hostPort,
                         .Path = "/downloads/form.htm",
                         .Title = "Opening the form",
                         .OnSuccess = 1,
                         .SuccessText = "add your program"})},
          // No path and no method: the form found on the page says where and how.
          {"1", Block({.Host = hostPort,
                       .Path = "",
                       .Method = "",
                       .Title = "Sending the form",
                       .Fields = {{"ignored", "x"}},
                       .OnSuccess = 2,
                       .SuccessText = "details",
                       .Commands = {"FINDFORM", "1", "EXTRACT", "token |Custom1|"}})},
          {"2", Block({.Host = hostPort,
                       .Path = "/downloads/details.cgi",
                       .Method = "POSTSPECIAL",
                       .Title = "Sending the details",
                       .Fields = {{"title", "|ProgramName|"}, {"token", "|Custom1|"}},
                       .SuccessText = "thank you",
                       .Commands = {"FINDTEXT", "details"}})},
          {"ref", "2\r\n" + referer}}},
        {"Demo Empty",
         {{"sub",
           Block({.Host = hostPort, .Path = "/empty/add.cgi", .SuccessText = "thank you"})}}},
        {"Demo Files",
         {{"sub", Block({.Host = hostPort,
                         .Path = "/files/add.cgi",
                         .Method = "POST",
                         .Fields = {{"title", "|ProgramName|"}},
                         .SuccessText = "thank you"})}}},
        {kListingSite,
         {// The search first; a listing of another version goes on with the update (step 0).
          {"sss", "search\r\n0\r\nupdate\r\n0"},
          {"150", Block({.Host = hostPort,
                         .Path = "/listings/search.cgi",
                         .Title = "Loading search page",
                         .OnSuccess = 151,
                         .SuccessText = "Version:"})},
          {"151", Block({.Host = "",
                         .Path = "",
                         .Method = "",
                         .Title = "Reading the listing",
                         .Commands = {"EXTRACTTEXT", "Downloads: |Custom2|", "EXTRACTVERSION",
                                      "Version: |Custom1|"}})},
          {"sub", Block({.Host = hostPort,
                         .Path = "/listings/update.cgi",
                         .Method = "POST",
                         .Title = "Updating program information",
                         .Fields = {{"title", "|ProgramName|"}, {"version", "|ProgramVersion|"}},
                         .SuccessText = "thank you"})}}},
        {kMailSite, {{"sub", MailBlock()}}},
        {"Demo Refuses",
         {{"sub",
           Block({.Host = hostPort, .Path = "/refuses/add.cgi", .SuccessText = "thank you"})}}},
        {"Demo Slow",
         {{"sub", Block({.Host = hostPort, .Path = "/slow/add.cgi", .SuccessText = "thank you"})}}},
    };
}

// One <SITE> record per DemoSites entry, in that order, all pointing at the same host:port. Only
// the pending site asks for a login, a password and validation, and only the listing site carries
// the statistics fields.
std::string IndexText(const std::string& hostPort) {
    platform::Lines lines;
    for (const DemoSite& site : DemoSites()) {
        lines.push_back("<SITE>");
        lines.push_back(platform::TagLine("SITENAME", site.Name));
        lines.push_back(platform::TagLine("SITECOMMENTS", "Demo site: " + site.Behaviour));
        lines.push_back(platform::TagLine("URL", "http://" + hostPort + "/"));
        lines.push_back(platform::TagLine("ACCEPTS", "Shareware Freeware"));
        if (site.Name == kPendingSite) {
            lines.push_back(platform::TagLine("PASSWORD", "LOGINPASSWORD"));
            lines.push_back(platform::TagLine("VALIDATE", "VALIDATE"));
        } else {
            lines.push_back(platform::TagLine("PASSWORD", "n/a"));
        }
        if (site.Name == kListingSite) {
            lines.push_back(platform::TagLine("STATS", "YES"));
            lines.push_back(platform::TagLine("STATS_INFO", "12"));
        }
        lines.push_back(platform::TagLine("OSSupport", "ALL"));
        lines.push_back(platform::TagLine("LANGUAGE", "English"));
        lines.push_back(platform::TagLine("CATEGORIES", "NO"));
        lines.push_back(platform::TagLine("UPDATE", "1"));
        lines.push_back("</SITE>");
    }
    return platform::JoinLines(lines);
}

// Lower-cases byte by byte, passing each char through unsigned char so tolower never sees a
// negative value: "Demo Slow" becomes "demo slow".
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A 1x1 GIF: the product's icon, as the link check and the sites expect one.
std::string IconGif() {
    static const unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
        0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // Built from the array by its length, since the bytes include zeros that a C string would stop
    // at.
    return std::string(reinterpret_cast<const char*>(kGif), sizeof kGif);
}

// One size drives the upload file, the served zip body and the product's size fields: 4096 bytes,
// giving File_Size_K "4".
constexpr std::size_t kUploadBytes = 4096;

std::string ProductUrl(const std::string& hostPort, const std::string& file) {
    // With an empty file name, this gives the folder address ending in "/demonotes/", which the
    // server routes to the plain page.
    return "http://" + hostPort + "/demonotes/" + file;
}

// The product as a user would have entered it, saved with the program's own "Save Changes".
void WriteProduct(const fs::path& folder, const std::string& hostPort) {
    // The session needs a site-status sink, but making the product involves no sites, so every
    // call does nothing.
    struct NoSiteStatus : product::ISiteStatus {
        void ClearSites() override {}
        void ReadSiteStatus(const fs::path&) override {}
        void SaveSites(const fs::path&) override {}
        void RefreshSites() override {}
    };
    sitedb::SiteAccounts accounts;
    NoSiteStatus sites;
    platform::SystemClock clock;
    product::ProductSession session(folder / "Products",
                                    platform::FindShippedFile(folder, "states.dat"), accounts,
                                    sites, clock);
    const product::CompanyEntry company = product::CreateCompany(folder / "Products", kCompany);
    const product::NewProductResult made = session.NewProduct(company, kProduct, kVersion);
    // NewProduct reports failure through a non-empty message; throwing keeps WriteDemoFolder from
    // returning true without a product.
    if (!made.Message.empty())
        throw std::runtime_error("the demo product cannot be made: " + made.Message);

    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    product::ProductRecord& p = session.Editor;
    p.Company_Name = kCompany;
    p.Address_1 = "1 Loopback Lane";
    p.City_Town = "Localhost";
    p.Zip_Postal_Code = "12700";
    p.Country = "U.S.A.";
    p.State_Province = "California";
    p.Company_WebSite_URL = "http://" + hostPort + "/";
    p.Contact_First_Name = "Dana";
    p.Contact_Last_Name = "Demo";
    p.Contact_Email = "dana@example.com";
    p.Author_First_Name = "Dana";
    p.Author_Last_Name = "Demo";
    p.Author_Email = "dana@example.com";
    p.General_Email = "info@example.com";
    p.Support_Email = "support@example.com";
    p.Sales_Email = "sales@example.com";
    p.General_Phone = "555-0100";
    p.Program_Name = kProduct;
    p.Program_Version = kVersion;
    p.Program_Type = "Freeware";
    p.Program_Release_Status = "New Release";
    p.Program_Install_Support = "Install and Uninstall";
    // The release date is today by the system clock. The day gets a leading zero (7 becomes "07"),
    // and the month is clamped to 1..12 before indexing kMonths, so the lookup stays inside the
    // array.
    const platform::CivilDate today = platform::DecodeDate(clock.Now());
    p.Program_Release_Day = (today.day < 10 ? "0" : "") + std::to_string(today.day);
    p.Program_Release_Month = kMonths[std::clamp(today.month, 1, 12) - 1];
    p.Program_Release_Year = std::to_string(today.year);
    p.Program_Cost_Dollars = "0";
    p.Program_OS_Support = {"Windows 2000", "Windows XP", "Linux"};
    p.Program_Language = {"English"};
    p.Filename_Generic = "demonotes.zip";
    p.Filename_Long = "demonotes10.zip";
    p.Filename_Versioned = "demonotes10.zip";
    p.File_Size_Bytes = std::to_string(kUploadBytes);
    p.File_Size_K = std::to_string(kUploadBytes / 1024);
    p.File_Size_MB = "0.00";
    p.Program_System_Requirements = "Any computer with a keyboard";
    p.Program_Change_Info = {"First release."};
    p.English.Language = "English";
    p.English.Keywords = "notes, outline, demo";
    p.English.Desc45 = "Keeps notes in outlines";
    p.English.Desc80 = "Keeps notes in outlines and finds them again in a moment";
    p.English.Desc250 = {
        "Demo Notes keeps your notes in outlines and finds them again in a "
        "moment. It is the product of the demo: submit it to the demo sites."};
    p.English.Desc450 = p.English.Desc250;
    p.English.Desc2000 = p.English.Desc250;
    p.Application_Info_URL = ProductUrl(hostPort, "");
    p.Application_Order_URL = ProductUrl(hostPort, "order.htm");
    p.Application_Screenshot_URL = ProductUrl(hostPort, "shot.gif");
    p.Application_Icon_URL = ProductUrl(hostPort, "icon.gif");
    p.Application_XML_File_URL = ProductUrl(hostPort, "demonotes.xml");
    p.Primary_Download_URL = ProductUrl(hostPort, "demonotes10.zip");
    p.PAD_Specific_Category = "Business";
    p.PAD_Categories = "Business::Office Suites & Tools";
    p.Upload_File_Location = DemoUploadFile(folder).string();
    p.Upload_PAD_Location = DemoPadFile(folder).string();
    p.EULA = {"Free to use, free to share."};
    // The accounts are filled only now, after the editor fields, and saved separately into the
    // product's password file after the product itself.
    accounts.CommonLogin = kLogin;
    accounts.CommonEMailLogin = "dana@example.com";
    accounts.CommonPassword = kPassword;
    // The same save the editor's "Save Changes" runs, so the product files match what a user's
    // save leaves behind.
    const product::SaveResult saved = session.Button23Click();
    if (saved.Outcome != product::SaveOutcome::Saved)
        throw std::runtime_error("the demo product cannot be saved: " + saved.Message);
    sitedb::SaveProgramPasswords(folder / "Products" / kCompany / kProduct / product::kPasswordFile,
                                 accounts);
}

bool HasDemoProduct(const fs::path& folder) {
    std::error_code ec;
    // Only the product file's presence counts. The error_code overload makes a path that cannot be
    // checked read as absent instead of throwing.
    return fs::exists(folder / "Products" / kCompany / kProduct / product::kProductFile, ec);
}

}  // namespace

// Built once, on the first call, and returned by reference. Its order sets the order of the index
// records, the fast-category list and the copied archives. Each entry carries a name, a behaviour
// text and two result words.
const std::vector<DemoSite>& DemoSites() {
    static const std::vector<DemoSite> sites = {
        {kPendingSite,
         "makes a new account that awaits activation (steps 2 and 3), then takes the product",
         "Pending", "Successful"},
        {"Demo Downloads", "takes the product in three steps: form, token, details", "Done",
         "Successful"},
        {"Demo Empty", "answers with an empty page", "Error", "Failed"},
        {"Demo Files", "takes the product in one form post", "Done", "Successful"},
        {kListingSite, "lists version 0.9 of the product, takes the update; read by the statistics",
         "Done", "Successful"},
        {kMailSite, "takes the product by e-mail (the mail sink shows it)", "Done", "Successful"},
        {"Demo Refuses", "answers that it does not list the product", "Failed", "Failed"},
        {"Demo Slow", "never answers: the request times out", "Timeout", "Failed"},
    };
    return sites;
}

void ServeDemoSites(loopback::HttpServer& server, std::chrono::milliseconds pace) {
    ScriptedReply silent;
    // Never answers, so a request to /slow/add.cgi can only end by the program's own timeout.
    silent.neverAnswer = true;
    ScriptedReply page = ScriptedReply::Text("<html><body><h1>Demo Notes</h1></body></html>");
    // The served download is the same size as the upload file WriteDemoFolder writes, and both are
    // filled with 'z'.
    ScriptedReply zip = ScriptedReply::Text(std::string(kUploadBytes, 'z'));
    zip.Header("Content-Type", "application/zip");
    ScriptedReply gif = ScriptedReply::Text(IconGif());
    gif.Header("Content-Type", "image/gif");
    ScriptedReply pad = ScriptedReply::Text("<?xml version=\"1.0\"?><XML_DIZ_INFO/>");
    pad.Header("Content-Type", "text/xml");
    // The map lives behind a shared_ptr, so every copy of the handler lambda looks up the same
    // routes without copying the map.
    auto routes =
        std::make_shared<std::map<std::string, ScriptedReply>>(std::map<std::string, ScriptedReply>{
            {"/downloads/form.htm", Paced(ScriptedReply::Text(FormPage("D3m0T0k3n")), pace)},
            {"/downloads/submit.cgi",
             Paced(ScriptedReply::Text("<p>Thank you. Now the details, please.</p>"), pace)},
            {"/downloads/details.cgi",
             Paced(ScriptedReply::Text("<p>Thank you for adding your program.</p>"), pace)},
            {"/files/add.cgi",
             Paced(ScriptedReply::Text("<p>Thank you, your program is queued.</p>"), pace)},
            {"/refuses/add.cgi",
             Paced(ScriptedReply::Text("<p>Sorry, we do not list this kind of program.</p>"),
                   pace)},
            {"/empty/add.cgi", Paced(ScriptedReply::Text(""), pace)},
            {"/slow/add.cgi", silent},
            {"/listings/search.cgi",
             Paced(ScriptedReply::Text(std::string("<h1>Search results</h1><p>") + kProduct +
                                       "</p><p>Version: " + kListedVersion +
                                       "</p><p>Downloads: " + kListedDownloads + "</p>"),
                   pace)},
            {"/listings/update.cgi",
             Paced(ScriptedReply::Text("<p>Thank you, the listing is updated.</p>"), pace)},
            {"/", page},
            {"/demonotes/", page},
            {"/demonotes/order.htm", page},
            {"/demonotes/icon.gif", gif},
            {"/demonotes/shot.gif", gif},
            {"/demonotes/demonotes.xml", pad},
            {"/demonotes/demonotes10.zip", zip},
        });
    // The activation site remembers its one account: made by the sign-up, it logs in from
    // then on, and a finished submission forgets it so the next demo run meets step 2 again.
    auto account = std::make_shared<std::atomic<bool>>(false);
    // Any path with no route gets this page, and because it carries none of the sites' success
    // texts, a step that lands here does not pass.
    const ScriptedReply fallback = ScriptedReply::Text("<p>A demo site of Tarvolen.</p>");
    // The activation paths are handled before the map because their answers read or change the
    // shared account flag.
    server.SetHandler([routes, account, pace, fallback](const RecordedRequest& request) {
        const std::string path = request.Path();
        // Only an existing account gets the welcome text, which holds the login step's success
        // phrase; otherwise the step fails over to the sign-up step.
        if (path == "/activation/login.cgi")
            return Paced(
                ScriptedReply::Text(account->load() ? "<p>Welcome back, author.</p>"
                                                    : "<p>No account with that login.</p>"),
                pace);
        if (path == "/activation/signup.cgi") {
            // From now on the login succeeds, which is why a second run of the pending site goes
            // straight to the add step.
            account->store(true);
            return Paced(ScriptedReply::Text("<p>Your account is made. Please activate it with "
                                             "the link in the mail we sent you.</p>"),
                         pace);
        }
        if (path == "/activation/add.cgi") {
            // The flag is cleared after the add, so the next run signs up again.
            account->store(false);
            return Paced(ScriptedReply::Text("<p>Thank you for adding your program.</p>"), pace);
        }
        const auto it = routes->find(path);
        return it != routes->end() ? it->second : fallback;
    });
}

void WriteUpdateServerFolder(const fs::path& root, const std::string& hostPort) {
    // The scratch folder sits beside root under root's name plus "-build" (update-server becomes
    // update-server-build). It is cleared first, so no leftover site reaches the builder, and
    // removed at the end.
    const fs::path scratch = root.parent_path() / (root.filename().string() + "-build");
    const fs::path source = scratch / "source";
    fs::remove_all(scratch);
    platform::ForceDirs(source);
    // Source layout for the builder: the index as sites.dat, and a folder per site with one file
    // per block name.
    platform::SaveStringToFile(source / "sites.dat", IndexText(hostPort));
    for (const auto& [name, blocks] : SiteBlocks(hostPort)) {
        platform::ForceDirs(source / name);
        for (const auto& [ext, text] : blocks)
            platform::SaveStringToFile(source / name / ext, text);
    }
    // Built with the install's default keys; the built index and site archives land in
    // scratch/Sites.
    tools::BuildSiteDatabase(source, scratch, platform::InstallSettings::kDefaultSiteDataKey,
                             platform::InstallSettings::kDefaultDefaultSiteKey);
    // The layout the update reads: the index zipped as "sites.dat", each archive under the
    // site's name in lower case.
    fs::remove_all(root);
    platform::ForceDirs(root);
    platform::SaveStringToFile(root / "version.inf", "1.32\r\n");
    platform::zip::WriteArchive(
        root / "sites.dat",
        {{"sites.dat", platform::LoadFileToString(scratch / "Sites" / "sites.dat")}});
    // One fast category, so the update finds a set on the server as it does on the maker's.
    platform::SaveStringToFile(root / "fastcatsinfo.dat", "1\r\n");
    // The category file is "h", then a name line and "Business" for each site, closed by "@".
    std::string fast = "h";
    for (const DemoSite& site : DemoSites())
        fast += "\r\n" + site.Name + "\r\nBusiness";
    platform::zip::WriteArchive(root / "fastcats.dat",
                                {{"Categories.lst", "Business - Office Suites & Tools"},
                                 {"Business - Office Suites & Tools.fct", fast + "\r\n@"}});
    // Overwrite is allowed, although root was just emptied, so a repeat copy does not throw.
    for (const DemoSite& site : DemoSites())
        fs::copy_file(scratch / "Sites" / (site.Name + ".dat"), root / (Lower(site.Name) + ".dat"),
                      fs::copy_options::overwrite_existing);
    fs::remove_all(scratch);
}

fs::path DemoUploadFile(const fs::path& folder) {
    return folder / kFilesFolder / "demonotes10.zip";
}

fs::path DemoPadFile(const fs::path& folder) {
    return folder / kFilesFolder / "demonotes.xml";
}

bool WriteDemoFolder(const fs::path& folder, const DemoServers& servers, bool reset) {
    std::error_code ec;
    // With the error_code overloads, a folder whose state cannot be read counts as not existing
    // rather than throwing here.
    if (fs::exists(folder, ec) && !fs::is_empty(folder, ec) && !fs::exists(folder / kMarker, ec))
        throw std::runtime_error(folder.string() +
                                 " holds files of its own: the demo writes only into an empty "
                                 "folder or one it made");
    // The folder holds the update password and the settings' passwords: the user's alone,
    // as the program keeps its own folder, also when an earlier demo made it open to all.
    platform::ForceDirs(folder, 0700);
    // Replace sets exactly owner read, write and execute, whether the folder is new or an earlier
    // run left it open to others.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    // The marker is written before anything else, so even a write that stops partway leaves a
    // folder the next call accepts as the demo's own.
    platform::SaveStringToFile(folder / kMarker,
                               "A Tarvolen demo folder: its settings follow the demo's servers "
                               "at every start; its product is written only when it has none "
                               "(demo.sh --reset writes it anew).\r\n");
    if (reset) {
        // Reset removes the product, the sites and the submissions and columns.ini; the files
        // folder, the install file and the settings are rewritten below instead.
        for (const char* part : {"Products", "Sites", "Submits"})
            fs::remove_all(folder / part);
        fs::remove(folder / "columns.ini", ec);
    }

    // The installation: where its site database comes from.
    platform::SaveListToFile(folder / "Install.ini",
                             {platform::TagLine("Update_Host", "127.0.0.1"),
                              platform::TagLine("Update_Port", std::to_string(servers.FtpPort)),
                              platform::TagLine("Update_User", kUpdateUser),
                              platform::TagLine("Update_Password", kUpdatePassword)},
                             platform::FileMode::Secret);

    // Settings: kept as the user left them, but for what the demo's servers need. A first run
    // would ask for the preferences, an update at start would run before the user looks.
    app::SettingsStore settings(folder);
    // Defaults come first, and the user's file is read over them only when one exists; the demo's
    // server values are then forced on either way.
    settings.Values = app::DefaultSettings(folder);
    const bool fresh = !settings.PrefsFileExists();
    if (!fresh)
        settings.LoadINI();
    settings.Values.HTTPExpire = kHttpExpire;
    settings.Values.UpdateOnStart = false;
    settings.Values.ValidateLinks = true;
    settings.Values.DoNotUseSMTP = false;
    settings.Values.SMTPServer = "127.0.0.1";
    settings.Values.SMTPPort = std::to_string(servers.SmtpPort);
    settings.Values.SMTPAuth = false;
    // The sound setting is set only for a new settings file; after that, the user's choice is
    // kept.
    if (fresh)
        settings.Values.PlaySound = true;
    settings.SaveINI();

    // The files the product's upload fields name.
    platform::ForceDirs(folder / kFilesFolder);
    // Each file is written only when missing, so a user's replacement survives later starts.
    if (!fs::exists(DemoUploadFile(folder), ec))
        platform::SaveStringToFile(DemoUploadFile(folder), std::string(kUploadBytes, 'z'));
    if (!fs::exists(DemoPadFile(folder), ec))
        platform::SaveStringToFile(DemoPadFile(folder), "<?xml version=\"1.0\"?><XML_DIZ_INFO/>");

    // Returns false when a product is already there, leaving the user's product untouched; true
    // means the product was just written.
    if (HasDemoProduct(folder))
        return false;
    WriteProduct(folder, servers.HttpHostPort);
    return true;
}

}  // namespace demo
