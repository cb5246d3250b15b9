#pragma once

#include <string>
#include <vector>

namespace product {

using Entries = std::vector<std::string>;

// The built-in entries of the editor's lists, in list order.
const Entries& ProgramTypes();
const Entries& ReleaseStatuses();
const Entries& InstallSupports();
const Entries& ExpireBasedOnEntries();
const Entries& DayEntries();    // "Day", "01" to "31"
const Entries& MonthEntries();  // "Month", "January" to "December"
// "Year", then the current year down to "1997".
Entries YearEntries(int currentYear);
const Entries& CurrencyCodes();
const Entries& OperatingSystems();
const Entries& BuiltInLanguages();
const Entries& SpecificCategories();
// Group, "::" and category.
const Entries& CategoryClasses();
const Entries& UsStateNames();
const Entries& CodeTypes();  // "Single", "Personal", "Complex"

// The PAD name of an operating-system entry, and its short word.
std::string OsPadName(const std::string& caption);
std::string OsShortName(const std::string& caption);

// Position of text in entries (exact), -1 when absent.
int EntryIndex(const Entries& entries, const std::string& text);

}  // namespace product
