#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

using FieldList = std::vector<std::string>;

// Fills the field lists from the form number formNumber (1 for the first) of a page: the
// input fields of every form up to that one, in page order. action and method are those of
// that form, or of the last form when the page has fewer. Both lists are cleared first.
void ExtractForm(std::string_view page, FieldList& names, FieldList& values, std::string& action,
                 std::string& method, int formNumber);

// The value of the attribute key ("ACTION=", "NAME=", ...) in the inner text of one tag. The
// key matches ignoring case and only where an attribute starts, so "NAME=" does not match
// inside "data-name="; a quoted value is taken whole, an unquoted one up to the next blank.
// An absent key gives the empty text.
std::string ExtractValueFromTag(std::string_view tag, std::string_view key);

// Appends the input fields of one form's text: every input tag except image inputs not
// marked hidden. Check boxes are taken whatever their state; selects and text areas never.
void ExtractValues(std::string_view formText, FieldList& names, FieldList& values);

// The fields as they are sent: a name "a+b" becomes the field a=b when its value is "on"
// (ignoring case) and is dropped otherwise; any other field is kept as it is.
struct SentFields {
    FieldList Names;
    FieldList Values;
};
SentFields BuildFieldLists(const FieldList& names, const FieldList& values);

}  // namespace engine
