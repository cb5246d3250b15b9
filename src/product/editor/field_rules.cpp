/*
 * Checks the product editor's fields against rule lists and walks the whole form in a fixed order.
 * A field's rules are looked up by tag in the product field table, then in the description-tab
 * fields, then in the accounts' login and password. The value comes from the record, from a
 * description tab chosen by FieldRef::Tab, or from CheckContext::OtherText. ExamineField may
 * rewrite the value before it reports the first failing rule's message. ExamineErrors visits each
 * place from WholeFormOrder, expands the description placeholder into every tab (English first),
 * and records each visit.
 */
#include "product/editor/field_rules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/files/path_case.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "platform/text/text_helpers.h"
#include "product/description_languages.h"
#include "product/file_sizes.h"
#include "product/product_fields.h"

namespace product {

namespace {

using R = ProductRecord;
using T = RuleTest;

// Whether the test reads the field's single-line text; such a rule passes a field that has
// none here (a tab beyond the last, no accounts). The others read their own values.
constexpr bool ReadsText(RuleTest test) {
    switch (test) {
        case T::Empty:
        case T::Lacks:
        case T::Is:
        case T::BeginsWithNone:
        case T::EndsWithNone:
        case T::NotConsisting:
        case T::ShorterThan:
        case T::NoFile:
            return true;
        case T::NoText:
        case T::OverLimit:
        case T::NoTick:
        case T::NoCurrency:
        case T::NoExpireBasis:
            return false;
    }
    return false;
}

// The fields every description tab has, in editor order: the rules reach them by their tags
// and a tab (FieldRef::Tab).
struct TabField {
    const char* Tag;
    std::string DescriptionTab::*Text;       // a single-line one
    platform::Lines DescriptionTab::*Lines;  // a block
    FieldRules Rules;
};

constexpr const char* kCommas = "Keywords must be separated with commas.";

// Each entry sets exactly one of Text and Lines. The first three are single-line, and the 250, 450
// and 2000 descriptions are blocks, so only the blocks take NoText and OverLimit. For Keywords,
// "game" fails Lacks "," and a lone "," fails Is.
const TabField kTabFields[] = {
    {"Keywords",
     &DescriptionTab::Keywords,
     nullptr,
     {{T::Empty, "", "Keywords must be entered."},
      {T::Lacks, ",", kCommas},
      {T::Is, ",", kCommas}}},
    {"Char_Desc_45",
     &DescriptionTab::Desc45,
     nullptr,
     {{T::Empty, "", "45 Chars Description must be entered."}}},
    {"Char_Desc_80",
     &DescriptionTab::Desc80,
     nullptr,
     {{T::Empty, "", "80 Chars Description must be entered."}}},
    {"Char_Desc_250",
     nullptr,
     &DescriptionTab::Desc250,
     {{T::NoText, "", "250 Chars Description must be entered."},
      {T::OverLimit, "250", "The description must not exceed 250 characters."}}},
    {"Char_Desc_450",
     nullptr,
     &DescriptionTab::Desc450,
     {{T::NoText, "", "450 Chars Description must be entered."},
      {T::OverLimit, "450", "The description must not exceed 450 characters."}}},
    {"Char_Desc_2000",
     nullptr,
     &DescriptionTab::Desc2000,
     {{T::NoText, "", "2000 Chars Description must be entered."},
      {T::OverLimit, "2000", "The description must not exceed 2000 characters."}}},
};

// The accounts' default login and password, whose texts CheckContext::OtherText reaches, with
// their places in the whole-form check's order.
struct AccountField {
    const char* Tag;
    FieldRules Rules;
    int Visit;
    int VisitAgain;
};

// Each account field is visited twice, at its Visit and its VisitAgain position. ShorterThan "5"
// fails a 4-character login, which matches the message's "more than 4".
const AccountField kAccountFields[] = {
    {"Common_Login",
     {{T::Empty, "", "A Default login must be set."},
      {T::ShorterThan, "5", "A Default login must have more than 4 characters."},
      {T::NotConsisting, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890_",
       "A Default login must contain only alphabetic characters and numerals."}},
     76,
     86},
    {"Common_Password",
     {{T::Empty, "", "Default password must be set."},
      {T::ShorterThan, "6", "A Default password must have from 6 to 10 characters."}},
     77,
     87},
};

// The description tabs' place in the whole-form check's order: each tab's fields, English
// first.
constexpr int kDescriptionTabsVisit = 35;
// The placeholder tag for the description tabs' place. ExamineErrors expands it into the tabs
// instead of checking a field of that name.
constexpr const char* kDescriptionTabs = "*";

const TabField* FindTabField(const std::string& tag) {
    for (const TabField& field : kTabFields) {
        if (tag == field.Tag)
            return &field;
    }
    return nullptr;
}

// The first table that holds the tag wins, in this order: the product field table, the tab fields,
// the accounts.
const FieldRules* RulesOf(const std::string& tag) {
    if (const ProductField* row = FindProductField(tag))
        return &row->Rules;
    if (const TabField* field = FindTabField(tag))
        return &field->Rules;
    for (const AccountField& field : kAccountFields) {
        if (tag == field.Tag)
            return &field.Rules;
    }
    return nullptr;
}

DescriptionTab* Tab(ProductRecord& record, int tab) {
    // Any negative tab means English. An index past the extra tabs gives nullptr, so the field is
    // treated as absent.
    if (tab < 0)
        return &record.English;
    if (static_cast<std::size_t>(tab) >= record.DescriptionTabs.size())
        return nullptr;
    return &record.DescriptionTabs[static_cast<std::size_t>(tab)];
}

platform::Lines* LinesField(ProductRecord& record, const FieldRef& field) {
    const TabField* tabField = FindTabField(field.Tag);
    // Only a tab's block fields (the 250, 450 and 2000 descriptions) yield lines; every other tag
    // gives nullptr.
    DescriptionTab* tab = tabField && tabField->Lines ? Tab(record, field.Tab) : nullptr;
    return tab ? &(tab->*tabField->Lines) : nullptr;
}

bool AnyOf(std::string_view text, std::string_view alternatives, bool begins) {
    std::size_t start = 0;
    // The condition uses <= so the part after the last "|" is tried too. "exe|zip" tries "exe"
    // then "zip", and an empty alternatives string is tried as one empty item.
    while (start <= alternatives.size()) {
        std::size_t end = alternatives.find('|', start);
        if (end == std::string_view::npos)
            end = alternatives.size();
        const std::string_view item = alternatives.substr(start, end - start);
        if (begins ? platform::StartsWithNoCase(text, item) : platform::EndsWithNoCase(text, item))
            return true;
        start = end + 1;
    }
    return false;
}

bool DefaultFileExists(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code error;
    // Uses the error_code overload, so a path that cannot be examined counts as missing instead of
    // throwing.
    return std::filesystem::is_regular_file(platform::FindPathIgnoringCase(path), error);
}

bool NoLines(const platform::Lines& lines) {
    // A block holding a single empty line counts as empty, just like a block with no lines.
    return lines.empty() || (lines.size() == 1 && lines[0].empty());
}

bool Fails(const FieldRule& rule, const ProductRecord& record, const ProductField* row,
           const std::string* text, const platform::Lines* lines, const CheckContext& context) {
    // A rule that reads text passes when the field has no single-line text here, such as a block
    // field, a tab beyond the last, or an account field with no text; rules of another kind decide
    // such fields.
    if (ReadsText(rule.Test) && !text)
        return false;
    const std::string empty;
    const std::string& value = text ? *text : empty;
    switch (rule.Test) {
        case T::Empty:
            return value.empty();
        case T::Lacks:
            return platform::AsciiUpper(value).find(platform::AsciiUpper(rule.Arg)) ==
                   std::string::npos;
        case T::Is:
            return value == rule.Arg;
        case T::BeginsWithNone:
            return !AnyOf(value, rule.Arg, true);
        case T::EndsWithNone:
            return !AnyOf(value, rule.Arg, false);
        case T::NotConsisting:
            return !platform::ConsistsOfChars(value, rule.Arg);
        case T::ShorterThan:
            // Compares the UTF-8 length with the number in Arg. For the password, "abcde" has
            // length 5 and fails "6".
            return platform::text::Utf8Length(value) <
                   static_cast<std::size_t>(std::stoi(rule.Arg));
        case T::NoFile:
            // A supplied FileExists replaces the default file-system test.
            return context.FileExists ? !context.FileExists(value) : !DefaultFileExists(value);
        case T::NoText:
            // Only block fields are judged here; without lines the rule passes.
            return lines && NoLines(*lines);
        case T::OverLimit:
            return lines && CharactersLeft(std::stoi(rule.Arg), *lines) < 0;
        case T::NoTick:
            // Fails only for a table row that names a Ticked list and has nothing in it.
            return row && row->Ticked && (record.*row->Ticked).empty();
        case T::NoCurrency:
            // A price in another currency needs its currency code. With no such price, the code
            // may stay empty.
            return !record.Program_Cost_Other.empty() && record.Program_Cost_Other_Code.empty();
        case T::NoExpireBasis:
            return record.Has_Expire_Info && record.Expire_Based_On.empty();
    }
    return false;
}

bool HoldsTagMarks(const std::string& text) {
    return text.find_first_of("<>") != std::string::npos;
}

}  // namespace

std::string* TextField(ProductRecord& record, const FieldRef& field) {
    if (const TabField* tabField = FindTabField(field.Tag)) {
        DescriptionTab* tab = tabField->Text ? Tab(record, field.Tab) : nullptr;
        return tab ? &(tab->*tabField->Text) : nullptr;
    }
    const ProductField* row = FindProductField(field.Tag);
    // A tab field returns above even when it is a block, so a block tag never falls through to the
    // product table. A product row gives text only when it is single-line.
    return row && IsSingleLineText(*row) ? &(record.*row->Text) : nullptr;
}

FieldCheck ExamineField(ProductRecord& record, const FieldRef& field, const CheckContext& context) {
    FieldCheck result;
    const ProductField* row = FindProductField(field.Tag);
    std::string* text = TextField(record, field);
    // OtherText is asked only when the record has no such text, and only if the function is set.
    if (!text && context.OtherText)
        text = context.OtherText(field.Tag);
    const platform::Lines* lines = LinesField(record, field);
    // An operator submits for others: there is no file of theirs to upload from here.
    if (row && row->Text == &R::Upload_File_Location && context.OperatorMode)
        return result;
    if (text) {
        // The short form of a size in megabytes may be scientific ("1.5E+02"): reducing it
        // would make another number of it.
        if (row && row->Keep && !(row->Text == &R::File_Size_MB && IsShortScientific(*text))) {
            // Removes the characters outside the row's kept set. Changed reports this even if a
            // later rule then fails.
            std::string kept = platform::KeepChars(*text, row->Keep);
            result.Changed = kept != *text;
            *text = std::move(kept);
        }
        // Checked after the reduction and before the rules, so this message wins over any rule's
        // message.
        if (HoldsTagMarks(*text)) {
            result.Message = kTagMarksMessage;
            return result;
        }
        if (row && row->OptionalUrl &&
            (text->empty() || platform::EqualsNoCase(*text, "http://") ||
             platform::EqualsNoCase(*text, "https://")))
            return result;
    }
    if (const FieldRules* rules = RulesOf(field.Tag)) {
        for (const FieldRule& rule : *rules) {
            // Rules run in table order and the first failure ends the check, so an empty Keywords
            // reports "must be entered" before the comma rules run.
            if (Fails(rule, record, row, text, lines, context)) {
                result.Message = rule.Message;
                return result;
            }
        }
    }
    // Reached only when every rule passed: "12,95" becomes "12.95" and the check is marked
    // changed.
    if (row && row->Text == &R::Program_Cost_Dollars && text &&
        text->find(',') != std::string::npos) {
        for (char& c : *text) {
            if (c == ',')
                c = '.';
        }
        result.Changed = true;
    }
    return result;
}

const char* FollowUpField(const std::string& tag) {
    return tag == "Program_Cost_Other" ? "Program_Cost_Other_Code" : nullptr;
}

const std::vector<VisitPlace>& WholeFormOrder() {
    // Built once, on the first call, and shared by every later call.
    static const std::vector<VisitPlace> order = [] {
        std::vector<VisitPlace> places;
        for (const ProductField& field : ProductFields()) {
            // A position of zero or below means the table row is not visited at that slot.
            for (const int at : {field.Visit, field.VisitAgain}) {
                if (at > 0)
                    places.push_back({at, field.Tag, &field});
            }
        }
        for (const AccountField& field : kAccountFields) {
            // Account fields are added at both positions without a test, and with no Row because
            // they are kept outside the record.
            places.push_back({field.Visit, field.Tag, nullptr});
            places.push_back({field.VisitAgain, field.Tag, nullptr});
        }
        places.push_back({kDescriptionTabsVisit, kDescriptionTabs, nullptr});
        // stable_sort keeps the order of insertion among equal positions: table rows first, then
        // accounts, then the description tabs.
        std::stable_sort(
            places.begin(), places.end(),
            [](const VisitPlace& a, const VisitPlace& b) { return a.Position < b.Position; });
        return places;
    }();
    return order;
}

ExamineResult ExamineErrors(ProductRecord& record, bool skipLocalFiles,
                            const CheckContext& context) {
    ExamineResult result;
    auto visit = [&](FieldRef field) {
        FieldCheck check = ExamineField(record, field, context);
        result.Visits.push_back({field, std::move(check)});
        // Every visit of Program_Cost_Other marks the result modified and checks
        // Program_Cost_Other_Code right after it, whether or not the price passed.
        if (const char* next = FollowUpField(field.Tag)) {
            result.Modified = true;
            FieldRef follow{next, -1};
            FieldCheck again = ExamineField(record, follow, context);
            result.Visits.push_back({std::move(follow), std::move(again)});
        }
    };
    for (const VisitPlace& place : WholeFormOrder()) {
        if (std::string_view(place.Tag) == kDescriptionTabs) {
            // Tab -1 is English, then tabs 0 to size-1 follow. Each tab visits all six tab fields
            // in table order, so two extra tabs give 18 visits.
            for (int tab = -1; tab < static_cast<int>(record.DescriptionTabs.size()); ++tab) {
                for (const TabField& field : kTabFields)
                    visit({field.Tag, tab});
            }
            continue;
        }
        // The PAD export's check: the files to upload are the user's own business there.
        if (skipLocalFiles && place.Row &&
            (place.Row->Text == &R::Upload_File_Location ||
             place.Row->Text == &R::Upload_PAD_Location))
            continue;
        // Every other place is checked as a non-tab field (Tab -1).
        visit({std::string(place.Tag), -1});
    }
    return result;
}

std::vector<FieldRef> FieldsWithTagMarks(const ProductRecord& record) {
    std::vector<FieldRef> found;
    for (const ProductField& text : ProductFields()) {
        // Table fields come first, then English's single-line tab fields, then each extra tab's;
        // block fields are not searched.
        if (IsSingleLineText(text) && HoldsTagMarks(record.*text.Text))
            found.push_back({text.Tag, -1});
    }
    auto tab = [&](const DescriptionTab& t, int index) {
        for (const TabField& field : kTabFields) {
            if (field.Text && HoldsTagMarks(t.*field.Text))
                found.push_back({field.Tag, index});
        }
    };
    tab(record.English, -1);
    for (std::size_t i = 0; i < record.DescriptionTabs.size(); ++i)
        tab(record.DescriptionTabs[i], static_cast<int>(i));
    return found;
}

}  // namespace product
