/*
 * Checks names of description languages and manages a product record's extra description tabs, and
 * counts the characters left in description fields. A name must pass the character rules of
 * IsValidLanguageName and must not map to an element name the PAD file already uses. AddLanguage
 * runs the duplicate test first, then CheckLanguageName, and only then CreateTab. CreateTab,
 * ClearTabs and DeleteTab change the tab list without any checks.
 */
#include "product/description_languages.h"

#include "platform/files/path_case.h"
#include "platform/text/encoding.h"
#include "product/pad/pad_elements.h"

namespace product {

namespace {

// Letters that XML names take in the first to the fifth edition alike.
constexpr std::pair<char32_t, char32_t> kLetters[] = {
    {0x41, 0x5A},   {0x61, 0x7A},     {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0xFF},
    {0x100, 0x131}, {0x134, 0x13E},   {0x141, 0x148},   {0x14A, 0x17E},   {0x386, 0x386},
    {0x388, 0x38A}, {0x38C, 0x38C},   {0x38E, 0x3A1},   {0x3A3, 0x3CE},   {0x401, 0x40C},
    {0x40E, 0x44F}, {0x451, 0x45C},   {0x45E, 0x481},   {0x5D0, 0x5EA},   {0x621, 0x63A},
    {0x641, 0x64A}, {0x3041, 0x3094}, {0x30A1, 0x30FA}, {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3},
};

// Linear search of the inclusive ranges.
bool Letter(char32_t c) {
    for (const auto& [first, last] : kLetters) {
        if (c >= first && c <= last)
            return true;
    }
    return false;
}

}  // namespace

bool IsValidLanguageName(const std::string& name) {
    // Testing the last byte is enough for a trailing blank: in valid UTF-8 a space byte is only
    // ever a space.
    if (name.empty() || !platform::text::IsValidUtf8(name) || name.back() == ' ')
        return false;
    std::size_t pos = 0;
    bool first = true;
    while (pos < name.size()) {
        // Advances pos past one code point; the input is already known to be valid UTF-8.
        const char32_t c = platform::text::NextCodePoint(name, pos);
        // Only the first code point must be a letter; digits, blanks and "-" may follow. "Pt-BR 2"
        // passes, "2nd" fails at once, and "_" never passes.
        const bool ok = Letter(c) || (!first && ((c >= '0' && c <= '9') || c == ' ' || c == '-'));
        if (!ok)
            return false;
        first = false;
    }
    return true;
}

bool IsReservedLanguageName(const std::string& name) {
    // The name is turned into its element form and looked up among the PAD element names, in any
    // case.
    return pad::IsPadElementName(pad::LanguageElement(name));
}

std::string ReservedLanguageMessage(const std::string& name) {
    return "\"" + name +
           "\" cannot be used as a language name: the PAD file has an element of that name "
           "of its own.";
}

LanguageNameProblem CheckLanguageName(const std::string& name) {
    if (!IsValidLanguageName(name))
        return LanguageNameProblem::Characters;
    if (IsReservedLanguageName(name))
        return LanguageNameProblem::Reserved;
    return LanguageNameProblem::None;
}

AddLanguageResult AddLanguage(ProductRecord& record, const std::string& name) {
    // "English" counts as existing in any case, whatever the tabs hold.
    bool exists = platform::SameNameIgnoringCase(name, "English");
    for (const DescriptionTab& tab : record.DescriptionTabs) {
        if (platform::SameNameIgnoringCase(tab.Language, name))
            exists = true;
    }
    // Duplicates are reported before validity, so an invalid existing name reports Exists.
    if (exists)
        return {AddLanguageOutcome::Exists, name + " description is already created."};
    switch (CheckLanguageName(name)) {
        case LanguageNameProblem::Characters:
            return {AddLanguageOutcome::Invalid, kInvalidLanguageName};
        case LanguageNameProblem::Reserved:
            return {AddLanguageOutcome::Reserved, ReservedLanguageMessage(name)};
        case LanguageNameProblem::None:
            break;
    }
    CreateTab(record, name);
    // The default result is Added with an empty message.
    return {};
}

void CreateTab(ProductRecord& record, const std::string& name) {
    // The caption followed by six empty fields.
    record.DescriptionTabs.push_back(DescriptionTab{name, {}, {}, {}, {}, {}, {}});
}

void ClearTabs(ProductRecord& record) {
    record.DescriptionTabs.clear();
}

void DeleteTab(ProductRecord& record, std::size_t index) {
    // An index out of range does nothing.
    if (index < record.DescriptionTabs.size()) {
        record.DescriptionTabs.erase(record.DescriptionTabs.begin() +
                                     static_cast<std::ptrdiff_t>(index));
    }
}

int CharactersLeft(int limit, const std::string& text) {
    // Goes negative once the text is over the limit. Example: limit 45 with "Hello" gives 40.
    return limit - static_cast<int>(platform::text::Utf8Length(text));
}

int CharactersLeft(int limit, const platform::Lines& lines) {
    int length = 0;
    for (const std::string& line : lines) {
        // Lines are counted separately, so breaks add nothing. Example: {"ab","cde"} against 80
        // gives 75.
        length += static_cast<int>(platform::text::Utf8Length(line));
    }
    return limit - length;
}

}  // namespace product
