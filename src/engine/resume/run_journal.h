#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/resume/resume_writer.h"
#include "engine/run/run_view.h"
#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"

namespace engine {

// The run's journal beside the resume files: what a run did since it began, one record at a
// time, on disk before the next request that carries the product's data leaves. The resume
// files are rewritten whole and only now and then; a resume reads the journal over the save
// it begins with, so a kill or a Stop at any moment resumes from what was really sent.
//
// "journal.dat": records, each a header line (its kind, a blank, its count of lines), that
// many lines, then a line ".". The first record is the state the run began with (the resume
// files' lines); a journal that does not begin with a whole one is not read. A record cut off
// by a crash ends the journal.

// The kinds of records.
inline constexpr const char* kJournalBase = "Base";        // the state as the run began
inline constexpr const char* kJournalSend = "Send";        // data is about to go to the site
inline constexpr const char* kJournalEnd = "End";          // the site ended
inline constexpr const char* kJournalRequeue = "Requeue";  // the site goes back into the list
inline constexpr const char* kJournalTotals = "Totals";    // the run's counts as it ended

struct JournalRecord {
    std::string Kind;
    platform::Lines Lines;
};

// The resume state or the journal cannot be written: the run cannot keep what it sends, so
// it ends before the next request that carries the product's data.
class ResumeSaveError : public std::runtime_error {
  public:
    explicit ResumeSaveError(const std::string& text) : std::runtime_error(text) {}
};

class RunJournal {
  public:
    RunJournal() = default;
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Replaces the folder's journal with one holding the base record, flushed to disk, and
    // keeps it open for the records that follow. Raises ResumeSaveError.
    void Begin(const std::filesystem::path& resumeFolder, const platform::Lines& base);
    // Appends a record; durable: flushed to disk before it returns. Raises ResumeSaveError
    // (the journal then ends where it ended before). Nothing when no journal is open.
    void Append(const JournalRecord& record, bool durable);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Flushes to disk since Begin (Begin's own included).
    int Flushes() const { return flushes_; }

  private:
    int fd_ = -1;
    std::filesystem::path path_;
    long long size_ = 0;
    int flushes_ = 0;
};

// The record as the file holds it.
std::string JournalRecordText(const JournalRecord& record);

// The records of the folder's journal from its base on; none when there is none or it does
// not begin with a whole base record.
std::optional<std::vector<JournalRecord>> ReadJournal(const std::filesystem::path& resumeFolder);

// The run's counts as a record leaves them, and what its lists gained since the record
// before.
struct JournalCounts {
    RunCounters Counters;
    int Progress = 0;
    SubmissionTotals Totals;
    int ErrorCount = 0;
    std::vector<std::string> RetrySites;
    std::vector<std::string> PendingSites;
    std::vector<std::string> HttpErrors;
    std::vector<SiteLastPage> LastPages;
};
void AddJournalCounts(platform::Lines& lines, const JournalCounts& counts);
// From the line at `at` on; none when the lines are not of that form.
std::optional<JournalCounts> ReadJournalCounts(const platform::Lines& lines, std::size_t& at);

}  // namespace engine
