#include "tools/demo/demo_sites.h"

#include <stdexcept>
#include <system_error>

#include "app/settings.h"
#include "platform/app_folder.h"
#include "platform/date_time.h"
#include "platform/file_helpers.h"
#include "platform/tag_line_file.h"
#include "product/catalogue.h"
#include "product/product_session.h"
#include "tools/lib/site_db_builder.h"

namespace demo {

namespace fs = std::filesystem;
using loopback::ScriptedReply;

namespace {

// Written into the folder, so that a later start knows the folder is the demo's own.
constexpr const char* kMarker = "demo-folder.txt";

struct Field {
    std::string Name, Value;
};

// One step in the layout of a site's step block.
struct Step {
    std::string Host;
    std::string Path;
    std::string Method = "GET";
    std::string Title = "Submitting new program";
    std::vector<Field> Fields{};
    int OnSuccess = -1;  // the next step, -1 for the site's end
    std::string SuccessText{};
    std::vector<std::string> Commands{};
};

std::string Block(const Step& step) {
    std::string text = "-\r\n-\r\n-\r\nHTTP\r\n" + step.Host + "\r\n" + step.Path + "\r\n" +
                       step.Method + "\r\n" + step.Title + "\r\n";
    for (const Field& f : step.Fields)
        text += f.Name + "\r\n" + f.Value + "\r\n";
    text += "@\r\n-\r\n-2\r\nError\r\n-\r\n-\r\n" + std::to_string(step.OnSuccess) + "\r\n" +
            step.SuccessText + "\r\n-";
    for (const std::string& c : step.Commands)
        text += "\r\n" + c;
    return text;
}

std::string FormPage(const std::string& token) {
    return "<html><body><h1>Add your program</h1>\r\n"
           "<form action=\"downloads/submit.cgi\" method=\"post\">\r\n"
           "<input type=\"hidden\" name=\"token\" value=\"" +
           token +
           "\">\r\n"
           "<input type=\"text\" name=\"title\" value=\"\">\r\n"
           "</form></body></html>\r\n";
}

ScriptedReply Paced(ScriptedReply reply, std::chrono::milliseconds pace) {
    reply.delay = pace;
    return reply;
}

// The plain blocks of each demo site, for the builder.
std::vector<std::pair<std::string, tools::PlainBlocks>> SiteBlocks(const std::string& hostPort) {
    const std::string referer = "http://" + hostPort + "/downloads/referer.htm";
    return {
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
        {"Demo Files",
         {{"sub", Block({.Host = hostPort,
                         .Path = "/files/add.cgi",
                         .Method = "POST",
                         .Fields = {{"title", "|ProgramName|"}},
                         .SuccessText = "thank you"})}}},
        {"Demo Refuses",
         {{"sub",
           Block({.Host = hostPort, .Path = "/refuses/add.cgi", .SuccessText = "thank you"})}}},
        {"Demo Empty",
         {{"sub",
           Block({.Host = hostPort, .Path = "/empty/add.cgi", .SuccessText = "thank you"})}}},
        {"Demo Slow",
         {{"sub", Block({.Host = hostPort, .Path = "/slow/add.cgi", .SuccessText = "thank you"})}}},
    };
}

std::string IndexText(const std::string& hostPort) {
    platform::Lines lines;
    for (const DemoSite& site : DemoSites()) {
        lines.push_back("<SITE>");
        lines.push_back(platform::TagLine("SITENAME", site.Name));
        lines.push_back(platform::TagLine("SITECOMMENTS", "Demo site: " + site.Behaviour));
        lines.push_back(platform::TagLine("URL", "http://" + hostPort + "/"));
        lines.push_back(platform::TagLine("ACCEPTS", "Shareware Freeware"));
        lines.push_back(platform::TagLine("PASSWORD", "n/a"));
        lines.push_back(platform::TagLine("OSSupport", "ALL"));
        lines.push_back(platform::TagLine("LANGUAGE", "English"));
        lines.push_back(platform::TagLine("CATEGORIES", "NO"));
        lines.push_back(platform::TagLine("UPDATE", "1"));
        lines.push_back("</SITE>");
    }
    return platform::JoinLines(lines);
}

// The product as a user would have entered it, saved with the program's own "Save Changes".
void WriteProduct(const fs::path& folder) {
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
    if (!made.Message.empty())
        throw std::runtime_error("the demo product cannot be made: " + made.Message);

    product::ProductRecord& p = session.Editor;
    p.Company_Name = kCompany;
    p.Address_1 = "1 Loopback Lane";
    p.City_Town = "Localhost";
    p.Zip_Postal_Code = "12700";
    p.Country = "USA";
    p.State_Province = "California";
    p.Company_WebSite_URL = "http://www.example.com/";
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
    const platform::CivilDate today = platform::DecodeDate(clock.Now());
    p.Program_Release_Day = (today.day < 10 ? "0" : "") + std::to_string(today.day);
    p.Program_Release_Month = (today.month < 10 ? "0" : "") + std::to_string(today.month);
    p.Program_Release_Year = std::to_string(today.year);
    p.Program_Cost_Dollars = "0";
    p.Filename_Generic = "demonotes.zip";
    p.Filename_Long = "demonotes10.zip";
    p.Filename_Versioned = "demonotes10.zip";
    p.File_Size_Bytes = "1048576";
    p.File_Size_K = "1024";
    p.File_Size_MB = "1.00";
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
    p.Application_Info_URL = "http://www.example.com/demonotes/";
    p.Application_Screenshot_URL = "http://www.example.com/demonotes/shot.png";
    p.Application_Icon_URL = "http://www.example.com/demonotes/icon.png";
    p.Application_XML_File_URL = "http://www.example.com/demonotes/pad.xml";
    p.Primary_Download_URL = "http://www.example.com/demonotes/demonotes10.zip";
    p.EULA = {"Free to use, free to share."};
    const product::SaveResult saved = session.Button23Click();
    if (saved.Outcome != product::SaveOutcome::Saved)
        throw std::runtime_error("the demo product cannot be saved: " + saved.Message);
}

}  // namespace

const std::vector<DemoSite>& DemoSites() {
    static const std::vector<DemoSite> sites = {
        {"Demo Downloads", "takes the product in three steps: form, token, details", "Done"},
        {"Demo Files", "takes the product in one form post", "Done"},
        {"Demo Refuses", "answers that it does not list the product", "Failed"},
        {"Demo Empty", "answers with an empty page", "Error"},
        {"Demo Slow", "never answers: the request times out", "Timeout"},
    };
    return sites;
}

void ServeDemoSites(loopback::HttpServer& server, std::chrono::milliseconds pace) {
    server.On("/downloads/form.htm", Paced(ScriptedReply::Text(FormPage("D3m0T0k3n")), pace));
    server.On("/downloads/submit.cgi",
              Paced(ScriptedReply::Text("<p>Thank you. Now the details, please.</p>"), pace));
    server.On("/downloads/details.cgi",
              Paced(ScriptedReply::Text("<p>Thank you for adding your program.</p>"), pace));
    server.On("/files/add.cgi",
              Paced(ScriptedReply::Text("<p>Thank you, your program is queued.</p>"), pace));
    server.On(
        "/refuses/add.cgi",
        Paced(ScriptedReply::Text("<p>Sorry, we do not list this kind of program.</p>"), pace));
    server.On("/empty/add.cgi", Paced(ScriptedReply::Text(""), pace));
    ScriptedReply silent;
    silent.neverAnswer = true;
    server.On("/slow/add.cgi", silent);
    server.SetDefault(ScriptedReply::Text("<p>A demo site of Tarvolen.</p>"));
}

void WriteDemoFolder(const fs::path& folder, const std::string& hostPort) {
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_empty(folder, ec) && !fs::exists(folder / kMarker, ec))
        throw std::runtime_error(folder.string() +
                                 " holds files of its own: the demo writes only into an empty "
                                 "folder or one it made");
    platform::ForceDirs(folder);
    platform::SaveStringToFile(folder / kMarker,
                               "A Tarvolen demo folder: its sites and product are written again "
                               "at every demo start.\r\n");

    // Sites, built from plain text as any site database is.
    fs::remove_all(folder / "Sites");
    const fs::path source = folder / "Temp-demo-source";
    fs::remove_all(source);
    platform::ForceDirs(source);
    platform::SaveStringToFile(source / "sites.dat", IndexText(hostPort));
    for (const auto& [name, blocks] : SiteBlocks(hostPort)) {
        platform::ForceDirs(source / name);
        for (const auto& [ext, text] : blocks)
            platform::SaveStringToFile(source / name / ext, text);
    }
    tools::BuildSiteDatabase(source, folder, platform::InstallSettings::kDefaultSiteDataKey,
                             platform::InstallSettings::kDefaultDefaultSiteKey);
    fs::remove_all(source);

    // Settings: a first run would ask for preferences, an update at start would go to the
    // maker's server, and the link check to the product's (example) addresses.
    app::SettingsStore settings(folder);
    settings.Values = app::DefaultSettings(folder);
    settings.Values.HTTPExpire = kHttpExpire;
    settings.Values.UpdateOnStart = false;
    settings.Values.ValidateLinks = false;
    settings.Values.DoNotUseSMTP = true;
    settings.Values.PlaySound = true;
    settings.SaveINI();

    fs::remove_all(folder / "Products");
    WriteProduct(folder);
}

}  // namespace demo
