#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files/tag_line_file.h"

namespace platform {

// Searching and cutting. "Ignoring case" folds the ASCII letters a to z only; every other
// byte must match exactly. An empty marker occurs nowhere, except for TextContainsNoCase.

// Whether the needle occurs in the text ignoring case. An empty needle is contained in every
// non-empty text (unlike ContainsNoCase); nothing is contained in an empty text.
bool TextContainsNoCase(std::string_view text, std::string_view needle);

// 0-based start of the first occurrence of the needle at or after from, ignoring case; npos
// when there is none (also for an empty needle).
std::size_t FindTextNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);
// FindTextNoCase asked again and again of one text and needle, as a search that walks on
// through the text does: the text is read about once however many occurrences there are.
// Both views must outlive the finder.
class TextFinder {
  public:
    TextFinder(std::string_view text, std::string_view needle);

    // What FindTextNoCase(text, needle, from) gives.
    std::size_t Find(std::size_t from);

    // A needle byte as the scan tests it.
    struct Probe {
        std::size_t offset = 0;
        char orMask = 0;
        char want = 0;
    };

  private:
    void Restart(std::size_t from);
    std::size_t Search(std::size_t from);
    std::size_t NextCandidate();

    std::string_view text_;
    std::string_view needle_;
    std::size_t end_ = 0;  // the starts below end fit the text
    bool plainByte_ = false;
    Probe first_, second_;  // the needle's two rarest bytes
    bool started_ = false;
    std::size_t askedFrom_ = 0, answer_ = 0;  // the last search
    std::size_t began_ = 0;                   // where the scan began
    std::size_t scanned_ = 0;                 // the scan has passed the starts below this
    std::size_t blockStart_ = 0;
    std::uint64_t block_ = 0;  // candidate starts from blockStart_ not yet checked
    std::size_t verifyCost_ = 0;
    bool byAutomaton_ = false;  // near-misses made the scan hand over to Knuth-Morris-Pratt
};

// 0-based start of the occurrence that starts furthest right; npos when none.
std::size_t FindLastTextNoCase(std::string_view text, std::string_view needle);

// The text up to and including the first byte of the first occurrence of the marker; empty
// when the marker does not occur.
std::string TextBeforeMarker(std::string_view text, std::string_view marker);
// The text from the first occurrence of the marker (marker included) to the end; empty when
// the marker does not occur.
std::string CopyFromMatch(std::string_view text, std::string_view marker);
// The text before the last occurrence of the marker; empty when it does not occur.
std::string CopyBeforeLastMatch(std::string_view text, std::string_view marker);

// The value at the index of the last key equal to the key ignoring case; empty when no key
// is equal or the values list is shorter.
std::string LookupParallel(const Lines& keys, const Lines& values, std::string_view key);
// Whether some element equals the text exactly.
bool ListContains(const Lines& list, std::string_view text);

// The value after a marker, such as the value after name= in a form field: a quoted value
// runs to the next quote of either kind, an unquoted one to the next "<", ">" or quote (or
// the end). ValueFound tells whether the marker occurs at all.
struct QuotedValue {
    std::string Value;
    bool ValueFound = false;
};
QuotedValue ExtractQuotedAfter(std::string_view text, std::string_view marker);
// The same rule at the last occurrence of the marker (the one starting furthest right).
QuotedValue ExtractQuotedBeforeLast(std::string_view text, std::string_view marker);

// Finding a phrase in a page as a reader sees it: markup is passed over, and a space of the
// marker matches a run of spaces and CRs in the page. SmartFindText gives the page after the
// first such occurrence, SmartFindTextBefore the page before the last one; both give the
// empty text when the phrase is not there.
std::string SmartFindText(std::string_view page, std::string_view marker);
std::string SmartFindTextBefore(std::string_view page, std::string_view marker);
// The same searches as positions: where the page after the match begins, and where the match
// before which the page is cut starts; npos when the phrase is not there.
std::size_t SmartFindTextEnd(std::string_view page, std::string_view marker);
std::size_t SmartFindTextBeforeStart(std::string_view page, std::string_view marker);

// Whether the file looks like a PAD file (holds the five tags every PAD file has). Raises
// IoError when the file cannot be opened.
bool IsPadFile(const std::filesystem::path& path);

}  // namespace platform
