#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/steps/form_scanner.h"

namespace engine {

// The ten extraction variables "|Custom1|" to "|Custom10|" (index 0 is Custom1): the first
// ten of the run's Custom variables, or the statistics run's own values.
using ExtractedValues = std::array<std::string, 10>;
using ExtractedValuesRef = std::span<std::string, 10>;

// What differs between the workers that run page commands (submission, account retrieval,
// statistics). The defaults are the submission run's.
struct PageCommandOptions {
    // Placeholder expansion of command arguments; none when empty.
    std::function<std::string(const std::string&)> Expand;
    // Bytes that become blanks while the page is read, besides TAB and CR.
    std::string ExtraBlankBytes;
    // A first version word containing "os/2" means no version at that place.
    bool RejectOs2Version = false;
    // The text "RELOADHTML" goes back to; when null, the page read by this call.
    const std::string* LastCheckedPage = nullptr;
};

// The outcome of one run of a step's page commands.
struct PageCommandsOutcome {
    std::string CommandsResult = "0";  // "-1" once a command missed
    // Set by "FINDFORM" of this run only; empty when no form was found. The action, like the
    // form's field names and values, comes marked as page data (MarkAsData).
    std::string FormAction;
    std::string FormMethod;
    std::optional<std::string> NewSiteLogin;
    std::optional<std::string> NewSitePassword;
    std::string NormalisedPage;  // the page as the first command saw it

    // What was left after the last command: a part of the page or of the one text the
    // commands made from it, so a large page is not copied to hand it back.
    std::string_view WorkingText() const {
        return std::string_view(WorkingInPage ? NormalisedPage : ChangedText)
            .substr(WorkingFrom, WorkingSize);
    }
    std::string ChangedText;  // the text a changing command made, when the part lies in it
    bool WorkingInPage = true;
    std::size_t WorkingFrom = 0;
    std::size_t WorkingSize = 0;
};

// A page command that cannot run at all (a "FINDFORM" argument that is no whole number);
// the site then ends as failed.
class PageCommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// CommandsResult when a step's commands were not run.
inline constexpr const char* kCommandsNotRun = "none";

// The words of every page command, in the order they are looked up. A command line whose word
// is none of them is passed over with its argument.
std::vector<std::string_view> PageCommandWords();

// Whether a step's page-command lines are run at all: at least one line, in pairs.
bool HasRunnablePageCommands(const std::vector<std::string>& commands);

// A reply page as the page commands see it: lines end at LF or CR LF, a lone CR is dropped,
// byte 0x1A ends the text; TAB and CR (and extraBlankBytes) become blanks, each line is
// followed by a blank, non-breaking spaces become blanks, "&quot;", "&apos;" and "&amp;" are
// decoded, and runs of blanks shrink to one.
std::string NormalisePageText(std::string_view bytes, std::string_view extraBlankBytes = {});

// Replaces each occurrence of pattern that is scattered over markup or doubled blanks by the
// plain pattern, so the plain finding commands can find it.
std::string Unsmart(std::string_view text, std::string_view pattern);
// The same over the text itself.
void UnsmartInPlace(std::string& text, std::string_view pattern);

// Cuts an extracted value down to its first word, without brackets or entities.
std::string CleanExtractedValue(std::string_view value);

// Splits "marker |CustomN|" at its last blank: the marker, and the variable index 0 to 9.
struct SplitArgument {
    std::string Marker;
    int Variable = -1;  // -1: the last part names no variable
    bool HasBlank = false;
};
SplitArgument SplitVariableArgument(std::string_view argument);

// The version found after a marker, as the version commands search it.
struct VersionSearch {
    bool Found = false;
    std::string Version;        // the version words, each followed by a blank
    std::size_t FoundAt = 0;    // position of the marker occurrence where it was found
    std::size_t RestStart = 0;  // where the searched remainder W starts; text size when none
};
VersionSearch FindVersionAfter(std::string_view text, std::string_view marker, bool retry,
                               bool rejectOs2);

// Runs the commands over a working text already normalised.
PageCommandsOutcome RunPageCommands(std::string workingText,
                                    const std::vector<std::string>& commands, FieldList& names,
                                    FieldList& values, ExtractedValuesRef custom,
                                    const PageCommandOptions& options = {});

// Reads and normalises the reply page, then runs the commands. A page that cannot be read
// and a "FINDFORM" argument that is no whole number raise an error.
PageCommandsOutcome RunSiteScript(const std::filesystem::path& lastPagePath,
                                  const std::vector<std::string>& commands, FieldList& names,
                                  FieldList& values, ExtractedValuesRef custom,
                                  const PageCommandOptions& options = {});
// The same over the page's bytes, already read from its file.
PageCommandsOutcome RunSiteScriptOnBytes(std::string_view pageBytes,
                                         const std::vector<std::string>& commands, FieldList& names,
                                         FieldList& values, ExtractedValuesRef custom,
                                         const PageCommandOptions& options = {});

}  // namespace engine
