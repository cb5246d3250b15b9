/*
 * Scans HTML text by hand rather than through a parser. ExtractForm walks a page byte by byte and
 * treats a tag holding both "FORM" and "ACTION" as the start of a form. At each "/FORM" tag it
 * hands the form's text to ExtractValues, which reads the NAME= and VALUE= of input tags through
 * ExtractValueFromTag. Each input appends to both lists, so the names and values stay parallel by
 * index. BuildFieldLists then turns those parallel lists into the fields that are sent.
 */
#include "engine/steps/form_scanner.h"

#include <cstddef>

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"

namespace engine {

namespace {

using platform::EndsWithNoCase;
using platform::EqualsNoCase;

// A tag's running text with its containment flags kept up to date character by character,
// so a tag text that grows over many ">" is never searched again from its start.
struct TagText {
    // Holds the text since the last "<"; bytes after a ">" keep being added until the next "<"
    // clears it.
    std::string text;
    bool hasForm = false;
    bool hasAction = false;

    void Clear() {
        text.clear();
        hasForm = hasAction = false;
    }
    void Add(char c) {
        text.push_back(c);
        // Once set, a flag stays set until Clear, so "ACTION" anywhere in the tag counts, whatever
        // follows it.
        hasForm = hasForm || EndsWithNoCase(text, "FORM");
        hasAction = hasAction || EndsWithNoCase(text, "ACTION");
    }
};

// A key may start at the beginning of the tag or just after a blank, a quote or "/". In
// "data-name=", "name=" follows "-" and so is rejected.
bool StartsAttribute(std::string_view tag, std::size_t pos) {
    if (pos == 0)
        return true;
    const char before = tag[pos - 1];
    return before == ' ' || before == '\t' || before == '\r' || before == '\n' || before == '"' ||
           before == '\'' || before == '/';
}

}  // namespace

// Only the first attribute-start match is used, even when its value is empty.
std::string ExtractValueFromTag(std::string_view tag, std::string_view key) {
    if (key.empty() || tag.size() < key.size())
        return {};
    for (std::size_t pos = 0; pos + key.size() <= tag.size(); ++pos) {
        if (!StartsAttribute(tag, pos) || !EqualsNoCase(tag.substr(pos, key.size()), key)) {
            continue;
        }
        std::string_view rest = tag.substr(pos + key.size());
        // A quoted value runs to the matching quote, or to the end of the tag when it is never
        // closed: name="user id" gives "user id".
        if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
            const std::size_t close = rest.find(rest[0], 1);
            return std::string(rest.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        }
        std::string value;
        // An unquoted value stops at the first blank, and any quotes inside it are dropped, so
        // name=ab'c d gives "abc".
        for (char c : rest) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                break;
            if (c != '"' && c != '\'')
                value.push_back(c);
        }
        return value;
    }
    return {};
}

void ExtractValues(std::string_view formText, FieldList& names, FieldList& values) {
    bool inTag = false;
    std::string tag;
    for (char c : formText) {
        // A "<" restarts the tag even inside an open one, so only the text after the last "<" is
        // tested.
        if (c == '<') {
            inTag = true;
            tag.clear();
        } else if (c == '>') {
            if (!inTag)
                continue;
            inTag = false;
            if (!platform::ContainsNoCase(tag, "INPUT"))
                continue;
            // Inputs with SRC= are skipped unless they also mention HIDDEN. An input with no NAME=
            // still adds an empty name, which keeps the two lists aligned.
            if (!platform::ContainsNoCase(tag, "SRC=") || platform::ContainsNoCase(tag, "HIDDEN")) {
                names.push_back(ExtractValueFromTag(tag, "NAME="));
                values.push_back(ExtractValueFromTag(tag, "VALUE="));
            }
        } else if (inTag) {
            tag.push_back(c);
        }
    }
}

// count grows only at form starts. When formNumber is zero, negative or larger than the page's
// form count, the whole page is scanned and action and method come from the last form found.
void ExtractForm(std::string_view page, FieldList& names, FieldList& values, std::string& action,
                 std::string& method, int formNumber) {
    names.clear();
    values.clear();
    TagText tag;
    bool inForm = false;
    std::size_t formStart = 0;  // the form's text is the page from here to the current byte
    int count = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char c = page[i];
        if (c == '<') {
            tag.Clear();
        } else if (c == '>') {
            if (!inForm) {
                // A start tag is only recognised outside a form, so a tag inside an open form
                // never restarts it.
                if (tag.hasForm && tag.hasAction) {
                    ++count;
                    action = ExtractValueFromTag(tag.text, "ACTION=");
                    method = ExtractValueFromTag(tag.text, "METHOD=");
                    inForm = true;
                    formStart = i + 1;
                }
            } else if (EqualsNoCase(tag.text, "/FORM")) {
                // The form text runs from just after the start tag to this ">", inclusive.
                ExtractValues(page.substr(formStart, i + 1 - formStart), names, values);
                inForm = false;
                if (count == formNumber)
                    return;
            }
        } else {
            tag.Add(c);
        }
    }
}

SentFields BuildFieldLists(const FieldList& names, const FieldList& values) {
    SentFields sent;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Missing values read as empty, so a names list longer than values is accepted.
        const std::string value = i < values.size() ? values[i] : std::string();
        // The split is at the first "+": "a+b+c" checked on gives a = "b+c"; an unchecked one is
        // dropped.
        const std::size_t plus = name.find('+');
        if (plus == std::string::npos) {
            sent.Names.push_back(name);
            sent.Values.push_back(value);
        } else if (EqualsNoCase(value, "ON")) {
            sent.Names.push_back(name.substr(0, plus));
            sent.Values.push_back(name.substr(plus + 1));
        }
    }
    return sent;
}

}  // namespace engine
