#include "engine/stats/stats_run.h"

#include <cmath>
#include <exception>
#include <optional>

#include "engine/run/listing_check.h"
#include "engine/run/site_account.h"
#include "engine/run/stats_sum.h"
#include "engine/run_start.h"
#include "engine/site_rules.h"
#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"
#include "platform/text/text_helpers.h"
#include "sitedb/site_database.h"
#include "sitedb/site_name.h"

namespace engine {

namespace fs = std::filesystem;
using platform::SiteStatus;

namespace {

std::string Trimmed(const std::string& text) {
    return platform::TrimTrailingSpaces(platform::TrimLeadingSpaces(text));
}

constexpr StatsColumn kValueColumns[5] = {StatsColumn::Version, StatsColumn::Downloads,
                                          StatsColumn::SiteRating, StatsColumn::UserRating,
                                          StatsColumn::Votes};

sitedb::FieldText* ValueField(sitedb::SitesR& site, int i) {
    sitedb::FieldText* fields[5] = {&site.ListedVersion, &site.Downloads, &site.SiteRating,
                                    &site.UserRating, &site.Votes};
    return fields[i];
}

}  // namespace

void RecordNotListed(sitedb::SitesR& site, ExtractedValuesRef values, bool statsError,
                     IStatsView& view, int row) {
    if (statsError) {
        // The values of earlier runs stay.
        view.SetRowImage(row, kStatsImageFailed);
        view.RefreshSummaries();
        return;
    }
    site.Listed = "NO";
    view.SetRowCell(row, StatsColumn::Listed, "NO");
    for (int i = 0; i < 5; ++i) {
        values[static_cast<std::size_t>(i)].clear();
        ValueField(site, i)->clear();
        if (site.StatsInfo[static_cast<std::size_t>(i + 1)])
            view.SetRowCell(row, kValueColumns[i], "");
    }
    view.UncheckRow(row);
    view.SetRowImage(row, kStatsImageRecorded);
    view.RefreshSummaries();
}

void RecordListed(sitedb::SitesR& site, ExtractedValuesRef values, const platform::Lines& zam,
                  IStatsView& view, int row) {
    ApplyStatsSum(values, site.StatsSum);
    if (zam.empty()) {
        for (int i = 0; i < 5; ++i)
            values[static_cast<std::size_t>(i)] = Trimmed(values[static_cast<std::size_t>(i)]);
    } else {
        ApplyReplacementPairs(zam, values);
        for (std::string& value : values)
            value = Trimmed(value);
    }
    site.Listed = "YES";
    view.SetRowCell(row, StatsColumn::Listed, "YES");
    if (site.StatsInfo[1] && values[0].empty())
        values[0] = "Unknown";
    for (int i = 0; i < 5; ++i) {
        const std::string& raw = values[static_cast<std::size_t>(i)];
        if (raw.empty())
            continue;
        // The status file holds one value per line between tags.
        const std::string value = CleanListingValue(Trimmed(raw));
        *ValueField(site, i) = i == 0 ? sitedb::FixedField(value) : value;
        view.SetRowCell(row, kValueColumns[i], ValueField(site, i)->str());
    }
    view.UncheckRow(row);
    view.SetRowImage(row, kStatsImageRecorded);
    view.RefreshSummaries();
}

TStats::TStats(StatsRunContext context) : ctx_(std::move(context)) {}

TStats::~TStats() {
    Join();
}

void TStats::Start() {
    ctx_.Control.BeginRun();
    ctx_.Http.SubmissionRunning.store(true);
    thread_ = std::thread([this] { Execute(); });
}

void TStats::Join() {
    if (thread_.joinable())
        thread_.join();
}

std::string TStats::Expand(const std::string& text, bool keepData) {
    PlaceholderContext engine{ctx_.Product, vars_, siteName_};
    StatsPlaceholders stats{engine, ExtractedValuesRef(values_.data(), 10),
                            ctx_.Product.Program_Name_Slug};
    return ExpandStatsPlaceholders(text, stats, keepData);
}

void TStats::SaveSites() {
    if (ctx_.ProductFolder.empty())
        return;
    try {
        ctx_.Sites.SaveSites(ctx_.ProductFolder);
    } catch (const std::exception&) {
        // Tried again when the next site ends.
    }
}

void TStats::Execute() {
    ctx_.Clients.HTTP.Abort();
    ctx_.Http.JobKind.store(25);
    const platform::DateTime now = ctx_.Clock.Now();
    sessionDate_ = std::floor(now);
    RunStartInputs inputs;
    inputs.Today = now;
    inputs.DefaultLogin = ctx_.Accounts.CommonLogin;
    inputs.DefaultPassword = ctx_.Accounts.CommonPassword;
    inputs.DefaultEmailLogin = ctx_.Accounts.CommonEMailLogin;
    PrepareProductVariables(ctx_.Product, vars_, inputs);
    folder_ = StatsFolderPath(ctx_.AppFolder, ctx_.Product.Program_Name, sessionDate_);
    processed_ = 0;
    statsError_ = false;
    ctx_.View.Sync([this] { ctx_.View.ShowProgress(0); });

    for (const std::string& name : ctx_.WorkSites) {
        if (ctx_.Control.StopRequested())
            break;
        RunSite(name);
        if (ctx_.Control.StopRequested())
            break;
    }
    if (ctx_.Control.StopRequested())
        ctx_.Clients.HTTP.Abort();
    ctx_.Http.SubmissionRunning.store(false);
    ctx_.View.Sync([this] { ctx_.View.RunEnded(); });
    finished_.store(true);
    if (onFinished_)
        onFinished_();
}

void TStats::RunSite(const std::string& name) {
    // A name the table does not hold is not searched with another site's record; the one
    // it holds by SameSiteName is this site.
    siteIndex_ = ctx_.Sites.FindDBIndexIgnoringCase(name);
    ctx_.View.Sync([&] {
        row_ = ctx_.View.RowOfSite(name);
        ctx_.View.SetRowImage(row_, kStatsImageWorking);
        ctx_.View.ScrollToRow(row_);
    });
    if (siteIndex_ < 0 || !sitedb::IsSafeSiteName(ctx_.Sites.Site(siteIndex_).SiteName)) {
        // Nothing to search with.
        SiteEnd(false);
        return;
    }
    siteName_ = ctx_.Sites.Site(siteIndex_).SiteName;
    ctx_.View.Sync([&] {
        try {
            if (ctx_.LoadCurrentSite)
                ctx_.LoadCurrentSite(siteName_);
            else
                ctx_.Sites.LoadCurrentSite(siteName_);
        } catch (const std::exception&) {
            // Its blocks stay empty, so its first step does not load.
        }
    });

    ctx_.Control.BeginSite();
    values_ = {};
    ctx_.Clients.HTTP.SetCookie("");
    // Nothing of the previous site's pages is read at this one.
    previousPage_.clear();
    lastPage_.clear();
    storeNothing_ = false;
    ctx_.View.Sync([&] { ctx_.View.ShowStatsSite(siteName_, "Collecting stats"); });

    BeginSiteVariables(vars_, ctx_.Product);
    // The statistics site's own account.
    const SiteAccountValues account =
        FindSiteAccount(ctx_.Accounts.Rows, siteName_,
                        {vars_.DefaultLogin, vars_.DefaultPassword, vars_.DefaultEmailLogin});
    vars_.SiteLogin = account.SiteLogin;
    vars_.SiteEMailLogin = account.SiteEMailLogin;
    vars_.SitePassword = account.SitePassword;
    pageCounter_ = 0;
    steps_ = 0;
    stepState_ = 0;

    while (stepState_ >= 0) {
        const Flow flow = RunStep();
        if (flow == Flow::Stopped)
            return;
        if (flow == Flow::Ended)
            break;
    }
    // A step that is not HTTP leaves the state at 0 or more: nothing is recorded and the
    // row keeps its image.
    SiteEnd(stepState_ < 0);
}

void TStats::Fail(const char* errorText) {
    stepState_ = -2;
    storeNothing_ = true;
    ctx_.Control.SetStatus(SiteStatus::Error);
    siteErrorText_ = errorText;
}

TStats::Flow TStats::RunStep() {
    sitedb::SitesR& site = ctx_.Sites.Site(siteIndex_);
    if (const std::optional<Flow> flow = LoadStep(site))
        return *flow;
    if (const std::optional<Flow> flow = RunStepCommands())
        return *flow;

    for (std::string& value : step_.StepFieldValues)
        value = Expand(value, true);
    for (std::string& name : step_.StepFieldNames)
        name = Expand(name, true);
    const std::string path = Expand(step_.StepPath, true);

    if (ctx_.Control.StopRequested())
        return Flow::Stopped;
    if (ctx_.Control.Status() == SiteStatus::Skip) {
        stepState_ = -2;
        storeNothing_ = true;
        return Flow::Ended;
    }

    StepRequestResult requestResult;
    const std::string page =
        (folder_ / (siteName_ + ".htm" + std::to_string(pageCounter_))).string();
    const bool sent = SendStep(site, path, page, requestResult);
    if (ctx_.Control.StopRequested())
        return Flow::Stopped;
    return StepOutcome(page, sent, requestResult);
}

// Loads the step of the current state; a value when the site's steps end here.
std::optional<TStats::Flow> TStats::LoadStep(sitedb::SitesR& site) {
    if (++steps_ > kMaxStatsSteps || stepState_ > kMaxStatsStepSlot) {
        // A script whose steps lead back to each other, or a step slot no site has.
        stepState_ = -2;
        storeNothing_ = true;
        return Flow::Ended;
    }
    ++pageCounter_;
    const std::string block =
        StepScriptName(stepState_, true, ctx_.Sites.Config().SessionTempDir.string(), siteName_);
    BeginStepVariables(vars_, site.Category, siteName_, ctx_.Product);
    ctx_.Http.RequestBytesReceived.store(0);
    ctx_.Http.RequestBytesSent.store(0);

    step_ = StepScript{};
    try {
        PlaceholderContext engine{ctx_.Product, vars_, siteName_};
        if (!LoadStepScript(block, ctx_.Sites, site, step_, engine)) {
            Fail("Error Loading Site");
            return Flow::Ended;
        }
    } catch (const std::exception&) {
        stepState_ = -2;
        storeNothing_ = true;
        return Flow::Ended;
    }

    std::error_code ec;
    fs::create_directories(folder_, ec);  // with all its parents
    if (!ctx_.SlugSiteName.empty() && siteName_ == ctx_.SlugSiteName)
        values_[9] = MakeSiteSlug(ctx_.Product.Program_Name);
    if (step_.StepChannel != "HTTP")
        return Flow::Ended;  // the state stays 0 or more: nothing is recorded
    if (step_.StepHost.empty() && step_.StepPath.empty() && step_.StepMethod.empty())
        --pageCounter_;
    return std::nullopt;
}

// The step's page commands over the previous page, and the form they found; a value when
// the step goes no further.
std::optional<TStats::Flow> TStats::RunStepCommands() {
    if (!HasRunnablePageCommands(step_.PageCommands))
        return std::nullopt;
    std::string result = kCommandsNotRun;
    PageCommandsOutcome outcome;
    try {
        PlaceholderContext engine{ctx_.Product, vars_, siteName_};
        StatsPlaceholders stats{engine, ExtractedValuesRef(values_.data(), 10),
                                ctx_.Product.Program_Name_Slug};
        if (previousPage_.empty())
            throw PageCommandError("no previous page");
        outcome = RunSiteScript(previousPage_, step_.PageCommands, step_.StepFieldNames,
                                step_.StepFieldValues, ExtractedValuesRef(values_.data(), 10),
                                StatsPageCommandOptions(stats));
        result = outcome.CommandsResult;
    } catch (const std::exception&) {
        // The site ends at once and keeps what it had stored.
        Fail("Error Processing Site");
        return Flow::Ended;
    }
    lastPage_ = std::move(outcome.NormalisedPage);
    if (result == "-1") {
        stepState_ = step_.OnFailureStep;
        return Flow::Continue;
    }
    if (!outcome.FormAction.empty()) {
        std::string action = UnmarkData(outcome.FormAction);
        if (action.front() != '/')
            action.insert(action.begin(), '/');
        step_.StepPath += MarkAsData(action);
        if (step_.StepMethod.empty())
            step_.StepMethod = StatsFormMethod(outcome.FormMethod);
    }
    return std::nullopt;
}

// Sends the step, or copies the previous page when it has nothing to send. False when
// sending raised an error.
bool TStats::SendStep(sitedb::SitesR& site, const std::string& path, const std::string& page,
                      StepRequestResult& requestResult) {
    StepRequestContext request{.HTTP = ctx_.Clients.HTTP,
                               .State = ctx_.Http,
                               .Run = ctx_.Control,
                               .Result = requestResult,
                               .Settings = ctx_.Settings};
    // One expansion per text: the second pass only turns page data back into plain text.
    request.ExpandPlaceholders = [](const std::string& text) { return UnmarkData(text); };
    request.HasPrb = site.Blocks().HasPrb;
    request.StatisticsRequest = true;
    {
        PlaceholderContext engine{ctx_.Product, vars_, siteName_};
        StatsPlaceholders stats{engine, ExtractedValuesRef(values_.data(), 10),
                                ctx_.Product.Program_Name_Slug};
        request.Referer = StatsReferer(ctx_.Sites, site, stepState_, stats);
    }
    statsError_ = false;
    ctx_.View.Sync([this] { ctx_.Clients.RecreateHTTP(); });

    if (step_.StepHost.empty() && path.empty() && step_.StepMethod.empty()) {
        // Nothing to send: the previous page is read again.
        std::error_code ec;
        if (!previousPage_.empty())
            fs::copy_file(previousPage_, page, fs::copy_options::overwrite_existing, ec);
        return true;
    }
    std::vector<std::string> values(step_.StepFieldValues.begin(), step_.StepFieldValues.end());
    std::vector<std::string> names(step_.StepFieldNames.begin(), step_.StepFieldNames.end());
    return SubmitStepRequest(request, step_.StepHost, path, step_.StepMethod, values, names, page);
}

// Where the reply leads: the next step, or the site's end.
TStats::Flow TStats::StepOutcome(const std::string& page, bool sent,
                                 const StepRequestResult& requestResult) {
    if (!sent) {
        stepState_ = -2;
        ctx_.Control.SetStatus(SiteStatus::Error);
        statsError_ = true;
    }
    if (requestResult.LastHttpErrorCode != 0 && !requestResult.LastHttpError.empty())
        statsError_ = true;
    std::error_code ec;
    if (!fs::exists(page, ec) || platform::GetFileSize(page) == 0) {
        // An empty or missing page is a failed request.
        statsError_ = true;
        ctx_.Control.SetStatus(SiteStatus::Error);
    }
    if (ctx_.Control.Status() == SiteStatus::Skip || ctx_.Control.RequestTimedOut()) {
        stepState_ = -2;
        storeNothing_ = true;
        return Flow::Ended;
    }
    previousPage_ = page;
    if (stepState_ >= 0) {
        PlaceholderContext engine{ctx_.Product, vars_, siteName_};
        StatsPlaceholders stats{engine, ExtractedValuesRef(values_.data(), 10),
                                ctx_.Product.Program_Name_Slug};
        const bool ok =
            CheckStatsPage(page, step_.SuccessText, step_.FailureText, stats, lastPage_);
        stepState_ = ok ? step_.OnSuccessStep : step_.OnFailureStep;
    }
    if (stepState_ < 0 && stepState_ != -1 && stepState_ != -2 && stepState_ != -3) {
        // No such outcome: the site ends as failed.
        stepState_ = -2;
        storeNothing_ = true;
    }
    return stepState_ >= 0 ? Flow::Continue : Flow::Ended;
}

void TStats::SiteEnd(bool searched) {
    if (!searched) {
        ctx_.View.Sync([&] {
            if (siteIndex_ >= 0)
                SaveSites();
            CountSiteEnded();
        });
        return;
    }
    sitedb::SitesR& site = ctx_.Sites.Site(siteIndex_);
    platform::Lines zam;
    if (stepState_ == -1 && !site.Blocks().Zam.empty()) {
        try {
            zam = ctx_.Sites.GetSiteBlock(sitedb::SiteBlockName(siteName_, "zam"),
                                          ctx_.Sites.SiteDataKey());
        } catch (const std::exception&) {
            zam.clear();
        }
    }
    ctx_.View.Sync([&] {
        ExtractedValuesRef values(values_.data(), 10);
        if (stepState_ == -2)
            RecordNotListed(site, values, statsError_ || storeNothing_, ctx_.View, row_);
        else if (stepState_ == -1)
            RecordListed(site, values, zam, ctx_.View, row_);
        else if (ctx_.PendingSites != nullptr)
            ctx_.PendingSites->push_back(siteName_);
        SaveSites();
        CountSiteEnded();
    });
}

void TStats::CountSiteEnded() {
    ++processed_;
    ctx_.View.UncheckRow(row_);
    const std::size_t count = ctx_.WorkSites.size();
    const int percent =
        count == 0 ? 0
                   : static_cast<int>(std::lround(processed_ * 100.0 / static_cast<double>(count)));
    ctx_.View.ShowProgress(percent);
}

}  // namespace engine
