/*
 * TDownloader runs one site database update on the calling thread, reporting through IUpdateView
 * and transferring through IUpdateSession. Execute resets the outcome, the flags and the deadline,
 * then Run goes through connecting and logging in, the version check, the server index, new,
 * updated and outdated sites, and the fast categories. Each phase returns false to end the run.
 * Downloads land in temporary files and are moved over their targets only after a successful
 * fetch. The local index is kept in memory and written by FlushIndex whenever it is dirty,
 * including on errors and in Close. Ending, polled between steps and by the session during
 * transfers, combines the Stop flag and the deadline.
 */
#include "sitedb/update/downloader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/numbers.h"
#include "platform/zip/zip_archive.h"

namespace sitedb {

namespace fs = std::filesystem;
using platform::net::FtpErrorKind;
using platform::net::FtpResult;
namespace text = update_text;

namespace {

// Close removes all of these again: the first three live in the Sites folder, the last two in the
// session's temporary folder.
constexpr const char* kTempSite = "tempsite.dat";
constexpr const char* kTempFastInfo = "tempfastinfo.dat";
constexpr const char* kTempFastCats = "tempfastcats.dat";
constexpr const char* kIndexArchive = "sitesnew.dat";
constexpr const char* kVersionFile = "version.inf";

// The error_code overload swallows every error, including a missing file.
void RemoveIfThere(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// Line 1 of a text file as a number; the file's absence gives `absent`. Raises
// ConversionError when it is no number.
double FirstLineNumber(const fs::path& path, const char* absent) {
    std::error_code ec;
    const fs::path found = platform::FindPathIgnoringCase(path);
    const platform::Lines lines = platform::LoadFileToList(found);
    // `absent` is used only when the file does not exist; an existing empty file is read as an
    // empty first line. For the local stamp `absent` is "0", so a first update compares the
    // server's stamp against 0.
    std::string first = fs::exists(found, ec) ? (lines.empty() ? "" : lines[0]) : absent;
    const auto value = platform::ParseFloat(platform::ToLocalDecimal(first));
    if (!value)
        throw platform::ConversionError("\"" + first + "\" is not a valid floating point value");
    return *value;
}

// Puts `temp` in place of `target` (found ignoring case, which it replaces).
void MoveOver(const fs::path& temp, const fs::path& target) {
    // When another spelling of the name exists, it is removed first, so the rename leaves one file
    // under the target's exact name. Remove errors are ignored, while a failed rename raises
    // IoError.
    const fs::path existing = platform::FindPathIgnoringCase(target);
    std::error_code ec;
    if (existing != target)
        fs::remove(existing, ec);
    fs::rename(temp, target, ec);
    if (ec)
        throw platform::IoError(target, ec.message());
}

}  // namespace

TDownloader::TDownloader(UpdateConfig config, IUpdateSession& session, IUpdateView& view)
    : config_(std::move(config)), session_(session), view_(view) {
    // A transfer in progress ends at once on Stop and at the update's deadline.
    session_.SetCancelled([this] { return Ending(); });
    // The plain-login warning goes to the status bar through the blocking status call.
    session_.SetPlainLoginNotice([this](const std::string& text) { view_.ShowUpdateStatus(text); });
}

void TDownloader::Stop() {
    // The flag is set before Abort, so every check made after the aborted call sees the stop.
    stopUpdate_.store(true);
    session_.Abort();
}

bool TDownloader::Ending() {
    if (stopUpdate_.load())
        return true;
    if (pastDeadline_.load())
        return true;
    // A zero or negative limit means there is no deadline.
    if (config_.Limits.Deadline.count() <= 0)
        return false;
    const auto now = config_.Now ? config_.Now() : std::chrono::steady_clock::now();
    if (now < deadline_)
        return false;
    // Once the deadline has passed, the flag sticks: later checks return true without reading the
    // clock, and callers can tell the deadline apart from Stop.
    pastDeadline_.store(true);
    return true;
}

void TDownloader::Execute() {
    outcome_ = {};
    outcome_.LocalAddress = config_.LocalAddress;
    stopUpdate_.store(false);
    pastDeadline_.store(false);
    errorShown_ = false;
    // The deadline counts from now. For example, the default of 30*60*1000 ms started at t ends at
    // t + 30 min. With a zero limit it is simply now, which Ending never consults.
    deadline_ =
        (config_.Now ? config_.Now() : std::chrono::steady_clock::now()) + config_.Limits.Deadline;
    try {
        Run();
    } catch (const std::exception&) {
        // A file that cannot be read or written, or a stamp that is no number: the update
        // ends here without a message, as failed.
        outcome_.UpdateSucceeded = false;
    }
    // An update cut by its deadline says so, whichever stage it was in.
    if (pastDeadline_.load() && !stopUpdate_.load() && !errorShown_)
        Error(std::string());
    // Close runs on every path, including after an exception, so temporaries are removed and the
    // connection is quit.
    Close();
}

void TDownloader::Counters() {
    view_.ShowUpdateCounters(updateTotal_, updateDone_, currentFile_);
}

void TDownloader::Progress(std::int64_t done, std::int64_t total) {
    // No progress is shown while direction_ is None (the version, index and fast-category info
    // fetches), nor when the total is 0 or less.
    if (direction_ == Direction::None || total <= 0)
        return;
    // The percent is rounded and clamped: 1 of 3 bytes gives round(33.3) = 33. It is sent only
    // when it changes, so few bar updates are posted.
    const int percent = static_cast<int>(std::clamp<double>(
        std::round(static_cast<double>(done) * 100.0 / static_cast<double>(total)), 0.0, 100.0));
    if (direction_ == Direction::Download) {
        if (percent != currentPercent_) {
            currentPercent_ = percent;
            view_.ShowCurrentSiteProgress(percent);
        }
        return;
    }
    // On the first fast-category progress, a site bar left part-way is finished at 100 so it does
    // not stay stuck.
    if (currentPercent_ != 0 && currentPercent_ != 100) {
        currentPercent_ = 100;
        view_.ShowCurrentSiteProgress(100);
    }
    if (percent != fastPercent_) {
        fastPercent_ = percent;
        view_.ShowFastCatsProgress(percent);
    }
}

bool TDownloader::Fetch(const std::string& remoteName, const fs::path& local, std::int64_t maxBytes,
                        FtpResult* result) {
    const FtpResult r = session_.Download(
        remoteName, local, [this](std::int64_t done, std::int64_t total) { Progress(done, total); },
        maxBytes);
    if (r.overLimit)
        view_.ShowUpdateStatus(r.error);
    if (result)
        *result = r;
    return r.ok();
}

void TDownloader::FlushIndex() {
    // The index is written only when dirty, so a run that changed nothing leaves the local index
    // file untouched.
    if (!indexDirty_)
        return;
    platform::WriteFileAtomic(platform::FindPathIgnoringCase(sites_ / "sites.dat"),
                              IndexFileText(local_));
    indexDirty_ = false;
}

void TDownloader::Error(const std::string& message) {
    // Marking the error as shown keeps Execute from adding a second, deadline box.
    errorShown_ = true;
    // A transfer the deadline cut ends in its own error: the deadline is the reason.
    std::string shown = pastDeadline_.load() && !stopUpdate_.load()
                            ? DeadlineText(config_.Limits.Deadline)
                            : message;
    try {
        FlushIndex();  // the sites done so far stay done
    } catch (const platform::IoError& e) {
        // A failed index write is appended to the message rather than replacing it, so one box
        // reports both.
        shown += "\r\n" + std::string(e.what());
    }
    view_.ShowUpdateError(shown);
}

bool TDownloader::Connect() {
    view_.ShowUpdateStatus(text::kConnecting);
    FtpResult last;
    bool connected = false;
    for (const std::string& address :
         UpdateAddressList(config_.LocalIPAddresses, config_.LocalAddress)) {
        if (Ending())
            return false;
        // The first address that connects is kept as the outcome's LocalAddress.
        last = session_.Connect(address);
        if (last.ok()) {
            outcome_.LocalAddress = address;
            connected = true;
            break;
        }
        // A half-open connection is quit before the next address is tried.
        if (session_.Connected())
            session_.Quit();
    }
    if (!connected) {
        // A stop or deadline during connecting ends without a box of its own; Execute reports the
        // deadline.
        if (Ending())
            return false;
        if (!last.error.empty())
            view_.ShowUpdateStatus(last.error);
        Error(text::kNoHost);
        return false;
    }
    if (Ending())
        return false;
    view_.ShowUpdateStatus(text::kLoggingIn);
    const FtpResult login = session_.Login();
    if (!login.ok()) {
        // An aborted login ends without a box.
        if (login.kind == FtpErrorKind::Aborted)
            return false;
        view_.ShowUpdateStatus(login.error);
        // A secure channel that failed is a failed connection, never a clear-text one.
        Error(login.kind == FtpErrorKind::Login ? text::kLoginFailed : text::kNoHost);
        return false;
    }
    return true;
}

bool TDownloader::ReplaceArchive(const std::string& name, const fs::path& temp) {
    // An archive with no entries is refused and the existing archive stays as it was; the done
    // count rises only on success.
    if (platform::zip::CountEntries(temp) == 0)
        return false;
    ++updateDone_;
    MoveOver(temp, sites_ / (name + ".dat"));
    return true;
}

bool TDownloader::Run() {
    currentFile_ = "None";
    direction_ = Direction::None;
    sites_ = platform::FindPathIgnoringCase(config_.AppFolder / "Sites");
    // An empty install has neither folder yet.
    platform::ForceDirs(sites_);
    platform::ForceDirs(config_.SessionTempDir, 0700);

    if (Ending() || !Connect())
        return false;
    if (Ending())
        return false;
    if (!CheckVersion())
        return false;
    std::string serverIndex;
    if (!FetchServerIndex(serverIndex))
        return false;

    server_ = ParseUpdateIndex(platform::SplitLines(serverIndex));
    local_ = ParseUpdateIndex(platform::LoadFileToList(sites_ / "sites.dat"));
    UpdateLists& lists = outcome_.Lists;
    lists = CompareIndexes(server_, local_);
    view_.ShowUpdateStatus(FoundText(lists));
    // Outdated sites are not counted, because they need no download.
    updateTotal_ = static_cast<int>(lists.NewSites.size() + lists.UpdatedSites.size());
    updateDone_ = 0;
    Counters();
    direction_ = Direction::Download;

    // The phases run in this order and stop at the first false; each writes the index it changed
    // before returning, so sites finished so far stay recorded.
    if (!FetchNewSites(lists) || !FetchUpdatedSites(lists) || !ClearOutdatedSites(lists))
        return false;
    if (!FastCategories())
        return false;
    // Success is set only after the fast categories, so a run that ended earlier keeps false.
    outcome_.UpdateSucceeded = true;
    if (!config_.SkipUpdateReport)
        view_.ShowUpdateResults(lists);
    return true;
}

bool TDownloader::CheckVersion() {
    view_.ShowUpdateStatus(text::kLoadingVersion);
    const fs::path versionFile = config_.SessionTempDir / kVersionFile;
    // Without it the question is skipped; a server that sends more, or for longer, than
    // the file can hold ends the update.
    FtpResult versionResult;
    if (!Fetch(kVersionFile, versionFile, config_.Limits.TextBytes, &versionResult) &&
        versionResult.overLimit) {
        Error(text::kDatabaseFailed);
        return false;
    }
    const platform::Lines version = platform::LoadFileToList(versionFile);
    if (!version.empty()) {
        outcome_.NewVersionText = version[0];
        if (IsNewerVersion(version[0], config_.ProgramVersion) &&
            view_.OfferNewVersion(NewVersionQuestion(version[0], config_.ProgramVersion)))
            stopUpdate_.store(true);
    }
    return !Ending();
}

bool TDownloader::FetchServerIndex(std::string& index) {
    view_.ShowUpdateStatus(text::kLoadingIndex);
    const fs::path indexArchive = config_.SessionTempDir / kIndexArchive;
    if (!Fetch("sites.dat", indexArchive, config_.Limits.ArchiveBytes) ||
        platform::zip::CountEntries(indexArchive) == 0) {
        Error(text::kIndexFailed);
        return false;
    }
    // Only the index member is read, into memory; nothing else of the archive is written.
    std::optional<std::string> serverIndex;
    {
        platform::zip::ZipReader zip(indexArchive);
        const std::int64_t member = zip.FindEntryIgnoringCase("sites.dat");
        if (member >= 0)
            serverIndex = zip.ReadEntry(member);
    }
    // The archive is removed before the Ending check, so a stopped run also leaves no copy here.
    RemoveIfThere(indexArchive);
    if (Ending())
        return false;
    if (!serverIndex) {
        Error(text::kIndexMissing);
        return false;
    }
    index = std::move(*serverIndex);
    return true;
}

bool TDownloader::FetchNewSites(const UpdateLists& lists) {
    const fs::path tempSite = sites_ / kTempSite;
    for (const std::string& name : lists.NewSites) {
        // The temp file is cleared first, so a leftover file cannot be taken for this site's
        // download.
        RemoveIfThere(tempSite);
        // A block stamped 0 comes without an archive.
        if (!HasZeroStamp(server_, name)) {
            currentFile_ = name;
            Counters();
            if (!Fetch(RemoteArchiveName(name), tempSite, config_.Limits.ArchiveBytes) ||
                !ReplaceArchive(name, tempSite)) {
                Error(text::kDatabaseFailed);
                return false;
            }
            Counters();
        }
        // The entry is added even for a block stamped 0, which has no archive to fetch.
        AppendNewEntry(local_, server_, name);
        indexDirty_ = true;
    }
    FlushIndex();
    return !Ending();
}

bool TDownloader::FetchUpdatedSites(const UpdateLists& lists) {
    const fs::path tempSite = sites_ / kTempSite;
    for (const std::string& name : lists.UpdatedSites) {
        currentFile_ = name;
        Counters();
        RemoveIfThere(tempSite);
        if (!Fetch(RemoteArchiveName(name), tempSite, config_.Limits.ArchiveBytes)) {
            Error(text::kDatabaseFailed);
            return false;
        }
        if (!ReplaceArchive(name, tempSite)) {
            // Unlike a new site, an updated site whose archive is empty gets a message naming it.
            Error(EmptyArchiveText(name));
            return false;
        }
        Counters();
        ApplyUpdatedEntry(local_, server_, name);
        indexDirty_ = true;
    }
    FlushIndex();
    return !Ending();
}

bool TDownloader::ClearOutdatedSites(const UpdateLists& lists) {
    for (const std::string& name : lists.OutdatedSites) {
        currentFile_ = name;
        // Only the in-memory index changes; no archive file is deleted here.
        ClearOutdatedEntry(local_, name);
        indexDirty_ = true;
    }
    FlushIndex();
    return !Ending();
}

bool TDownloader::FastCategories() {
    currentFile_ = "none";
    Counters();
    direction_ = Direction::None;
    view_.ShowUpdateStatus(text::kFastCatsIndex);
    const fs::path tempInfo = sites_ / kTempFastInfo;
    if (!Fetch("fastcatsinfo.dat", tempInfo, config_.Limits.TextBytes)) {
        Error(text::kFastCatsFailed);
        return false;
    }
    if (Ending())
        return false;
    const double theirs = FirstLineNumber(tempInfo, "");
    const double ours = FirstLineNumber(sites_ / "fastcatsinfo.dat", "0");
    // Stamps compare as numbers: a server stamp of 12.5 against a local 12 fetches the categories.
    // An equal or older server stamp keeps the local files and still counts as success.
    if (theirs <= ours) {
        view_.ShowUpdateStatus(text::kFastCatsCurrent);
        return true;
    }
    direction_ = Direction::FastCats;
    view_.ShowUpdateStatus(text::kFastCats);
    const fs::path tempCats = sites_ / kTempFastCats;
    if (!Fetch("fastcats.dat", tempCats, config_.Limits.ArchiveBytes)) {
        Error(text::kFastCatsFailed);
        return false;
    }
    if (Ending())
        return false;
    // The categories move before the info file, so the local stamp rises only once the categories
    // it describes are in place.
    MoveOver(tempCats, sites_ / "fastcats.dat");
    MoveOver(tempInfo, sites_ / "fastcatsinfo.dat");
    return true;
}

void TDownloader::Close() {
    try {
        FlushIndex();
    } catch (const std::exception&) {
        // Reported with the error that ended the update, when there was one.
    }
    server_.clear();
    local_.clear();
    if (!sites_.empty()) {
        for (const char* name : {kTempSite, kTempFastInfo, kTempFastCats})
            RemoveIfThere(sites_ / name);
    }
    RemoveIfThere(config_.SessionTempDir / kIndexArchive);
    RemoveIfThere(config_.SessionTempDir / kVersionFile);
    // The connection is quit at the end of every run.
    if (session_.Connected())
        session_.Quit();
}

}  // namespace sitedb
