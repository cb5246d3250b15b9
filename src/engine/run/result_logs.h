#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class RunPageModel;

inline constexpr std::string_view kResultLogName = "Result.txt";
inline constexpr std::string_view kDetailResultLogName = "DetailResult.txt";

// The two result logs of a run folder: one UTF-8 line per call, ended by CR LF, appended to
// the file (created when missing). A line that cannot be written is reported once per file
// through `report` (the status line) and the run goes on.
class ResultLogs {
  public:
    using Report = std::function<void(const std::string& text)>;

    ResultLogs(std::filesystem::path runFolder, Report report);

    const std::filesystem::path& RunFolder() const { return runFolder_; }

    // "Site - Result" of the running page's top site row.
    bool AppendResult(const RunPageModel& model);
    // "Site - Action - Result" of the running page's top step row.
    bool AppendDetailResult(const RunPageModel& model);

    // Appends line + CR LF to the named file of the run folder; false when it failed.
    bool AppendLine(std::string_view fileName, std::string_view line);

  private:
    std::filesystem::path runFolder_;
    Report report_;
    std::mutex mutex_;
    std::set<std::string, std::less<>> reported_;
};

// The status line for a log that cannot be written.
std::string LogWriteFailedText(const std::filesystem::path& file, const std::string& reason);

}  // namespace engine
