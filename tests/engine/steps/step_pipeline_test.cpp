// A site's steps run end to end the way the submission run drives them: the step is loaded
// from the enciphered site database, its page commands run on the previous reply, its fields
// are expanded and sent to a local server, and the reply is checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/clients/http_clients.h"
#include "engine/run_start.h"
#include "engine/site_rules.h"
#include "engine/steps/form_scanner.h"
#include "engine/steps/page_commands.h"
#include "engine/steps/placeholders.h"
#include "engine/steps/step_request.h"
#include "engine/steps/step_script.h"
#include "engine/steps/value_tables.h"
#include "platform/run_control.h"
#include "product/product_values.h"
#include "recorded_status.h"
#include "sitedb/site_database.h"
#include "support/http_test_server.h"
#include "support/temp_folder.h"
#include "tools/lib/site_db_builder.h"

namespace engine {
namespace {

using support::ScriptedReply;

constexpr const char* kKey = "K3yK3yK3yK3yK3y1";
constexpr const char* kDefaultKey = "big sun";
constexpr const char* kSite = "Big Site";

struct Field {
    std::string Name, Value;
};

// One request step in the site's line layout.
std::string StepBlock(const std::string& host, const std::string& path, const std::string& method,
                      const std::vector<Field>& fields, int onSuccess,
                      const std::string& successText,
                      const std::vector<std::string>& commands = {}) {
    std::string text =
        "-\r\n-\r\n-\r\nHTTP\r\n" + host + "\r\n" + path + "\r\n" + method + "\r\nStep\r\n";
    for (const auto& f : fields)
        text += f.Name + "\r\n" + f.Value + "\r\n";
    text += "@\r\n-\r\n-2\r\nError\r\n-\r\n-\r\n" + std::to_string(onSuccess) + "\r\n" +
            successText + "\r\n-";
    for (const auto& c : commands)
        text += "\r\n" + c;
    return text;
}

// The form page step 0 fetches: one hidden field and one empty text field.
std::string FormPage(const std::string& token) {
    return "<html><body><h1>Add your program</h1>\r\n"
           "<form action=\"submit.cgi\" method=\"post\">\r\n"
           "<input type=\"hidden\" name=\"token\" value=\"" +
           token +
           "\">\r\n"
           "<input type=\"text\" name=\"title\" value=\"\">\r\n"
           "</form></body></html>\r\n";
}

class StepPipelineTest : public ::testing::Test {
  protected:
    StepPipelineTest() : db_({home_.path(), home_.path() / "Temp00001", kKey, kDefaultKey}) {
        values_.Program_Name = "Super Notes";
        values_.Program_Type = "Freeware";
        values_.Program_Language = "English";
        PrepareProductVariables(values_, vars_, RunStartInputs{});
        boxes_ = SetCheckboxVariables(values_);
        request_.ExpandPlaceholders = [this](const std::string& text) {
            return ExpandPlaceholdersW(text, context_);
        };
        request_.Settings.HTTPExpire = 5;
    }

    // Step 0 fetches the form; step 1 posts it as found to its action and keeps its hidden
    // field; step 2 posts the site's own fields.
    void BuildSite() {
        const std::string host = server_.HostPort();
        support::WriteFile(
            home_.path() / "Sites" / "sites.dat",
            std::string("<SITE>\r\n<SITENAME>") + kSite + "</SITENAME>\r\n</SITE>\r\n");
        tools::WriteSiteArchive(
            home_.path() / "Sites", kSite,
            {{"sub", StepBlock(host, "/add.htm", "GET", {}, 1, "add your program")},
             {"1", StepBlock(host, "", "POSTSPECIAL", {{"ignored", "|ProgramName|"}}, 2, "details",
                             {"FINDFORM", "1", "EXTRACT", "token |Custom1|"})},
             {"2", StepBlock(host, "/details.cgi", "POSTSPECIAL",
                             {{"title", "|ProgramName|"},
                              {"type", "|ProgramTypeSelect|"},
                              {"english+yes", "|ChkEnglish|"},
                              {"token", "|Custom1|"}},
                             -1, "thank you")},
             {"typ", "Shareware\r\nsw\r\nFreeware\r\nfw"}},
            kKey, kDefaultKey);
        db_.LoadSites();
        db_.LoadCurrentSite(kSite);
    }

    // One step as the run takes it; gives the next step state.
    std::int32_t RunStep(std::int32_t stepState) {
        const sitedb::SitesR& site = db_.Site(db_.FindDBIndex(kSite));
        BeginStepVariables(vars_, site.Category, kSite, values_);
        const std::string script =
            StepScriptName(stepState, false, db_.Config().SessionTempDir.string(), kSite);
        StepScript step;
        EXPECT_TRUE(LoadStepScript(script, db_, site, step, context_)) << script;

        std::string commandsResult = kCommandsNotRun;
        if (HasRunnablePageCommands(step.PageCommands)) {
            PageCommandOptions options;
            options.Expand = [this](const std::string& t) {
                return ExpandPlaceholdersW(t, context_);
            };
            options.LastCheckedPage = &lastCheckedPage_;
            const PageCommandsOutcome out = RunSiteScript(
                lastPage_, step.PageCommands, step.StepFieldNames, step.StepFieldValues,
                ExtractedValuesRef(vars_.Custom.data(), 10), options);
            commandsResult = out.CommandsResult;
            if (!out.FormAction.empty()) {
                formAction_ = out.FormAction;
                formMethod_ = out.FormMethod;
            }
        }
        if (commandsResult == "-1")
            return step.OnFailureStep;
        if (commandsResult != kCommandsNotRun && !formAction_.empty()) {
            step.StepPath += (formAction_.front() == '/' ? "" : "/") + formAction_;
            if (step.StepMethod.empty())
                step.StepMethod = formMethod_;
        }
        EXPECT_EQ(step.StepFieldNames.size(), step.StepFieldValues.size());
        for (auto& v : step.StepFieldValues)
            v = ExpandPlaceholdersKeepData(v, context_);
        for (auto& n : step.StepFieldNames)
            n = ExpandPlaceholdersKeepData(n, context_);
        SentFields sent = BuildFieldLists(step.StepFieldNames, step.StepFieldValues);
        const std::string path = ExpandPlaceholdersKeepData(step.StepPath, context_);
        SetStepReferer(db_, site, stepState, context_, request_.Referer);

        const std::string page =
            (home_.path() / (std::string(kSite) + ".htm" + std::to_string(++pageNumber_))).string();
        if (!SubmitStepRequest(request_, step.StepHost, path, step.StepMethod, sent.Values,
                               sent.Names, page))
            return -2;
        lastPage_ = page;
        return CheckResultPage(page, step.SuccessText, step.FailureText, context_, lastCheckedPage_)
                   ? step.OnSuccessStep
                   : step.OnFailureStep;
    }

    // Runs the site from step 0 until it ends; gives the bodies the server received.
    std::vector<std::string> RunSite(const std::string& token,
                                     const std::string& formPage = std::string(),
                                     const std::string& formTarget = "/submit.cgi") {
        server_.On("/add.htm", ScriptedReply::Text(formPage.empty() ? FormPage(token) : formPage));
        server_.On(formTarget, ScriptedReply::Text("<p>Now the details</p>"));
        server_.On("/details.cgi", ScriptedReply::Text("<p>Thank  you for adding it.</p>"));
        BuildSite();
        std::int32_t state = 0;
        for (int steps = 0; state >= 0 && steps < 5; ++steps)
            state = RunStep(state);
        EXPECT_EQ(state, -1) << "the site ends as a success";
        EXPECT_EQ(status_.SiteStatus, "None");
        std::vector<std::string> bodies;
        for (const auto& r : server_.Requests())
            bodies.push_back(r.method + " " + r.target + " " + r.body);
        return bodies;
    }

    support::HttpTestServer server_;
    support::TempFolder home_;
    sitedb::SiteDatabase db_;
    product::ProductValues values_;
    RunVariables vars_;
    CheckboxVariables boxes_;
    testing::RecordedStatus status_;
    SiteValueTables tables_{
        SiteBlocksOf(db_, kSite, kKey),
        [](const std::string& t, PlaceholderContext& c) { return ExpandPlaceholdersW(t, c); }};
    PlaceholderContext context_{values_, vars_, kSite, &tables_, &boxes_, &status_};

    HttpRunState state_;
    platform::RunControl run_;
    NoHttpView view_;
    HttpClients clients_{state_, run_, view_};
    StepRequestResult result_;
    StepRequestContext request_{
        .HTTP = clients_.HTTP, .State = state_, .Run = run_, .Result = result_};

    std::string lastPage_;
    std::string lastCheckedPage_;
    std::string formAction_, formMethod_;
    int pageNumber_ = 0;
};

TEST_F(StepPipelineTest, SubmitsThroughFormAndOwnFields) {
    EXPECT_EQ(RunSite("T0k3n"), (std::vector<std::string>{
                                    "GET /add.htm ",
                                    "POST /submit.cgi token=T0k3n&title=",
                                    "POST /details.cgi title=Super+Notes&type=fw&english=yes&"
                                    "token=T0k3n",
                                }));
    EXPECT_EQ(lastCheckedPage_, "<p>Thank you for adding it.</p>");
}

TEST_F(StepPipelineTest, PageDataWithBarsIsSentAsItStands) {
    // A hidden field that looks like a placeholder stays the site's text, both as a form
    // field and as an extracted value.
    EXPECT_EQ(RunSite("a|ProgramName|b"),
              (std::vector<std::string>{
                  "GET /add.htm ",
                  "POST /submit.cgi token=a%7CProgramName%7Cb&title=",
                  "POST /details.cgi title=Super+Notes&type=fw&english=yes&"
                  "token=a%7CProgramName%7Cb",
              }));
}

TEST_F(StepPipelineTest, PageNamesAndActionsWithBarsAreTheSitesText) {
    // A hostile page names a field after the user's password and puts a bar in its action:
    // both are sent as the page wrote them, and the password goes nowhere.
    vars_.SitePassword = "s3cret";
    const std::string page =
        "<h1>Add your program</h1><form action=\"sub|mit.cgi\" method=\"post\">"
        "<input type=\"hidden\" name=\"token\" value=\"T\">"
        "<input type=\"hidden\" name=\"|SitePassword|\" value=\"x\"></form>";
    const std::vector<std::string> bodies = RunSite("T", page, "/sub|mit.cgi");
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[1], "POST /sub|mit.cgi token=T&%7CSitePassword%7C=x");
    for (const std::string& body : bodies)
        EXPECT_EQ(body.find("s3cret"), std::string::npos) << body;
}

}  // namespace
}  // namespace engine
