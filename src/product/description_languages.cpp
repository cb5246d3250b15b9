#include "product/description_languages.h"

#include "platform/path_case.h"
#include "platform/text/encoding.h"

namespace product {

bool IsValidLanguageName(const std::string& name) {
    bool nonBlank = false;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool ok = c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_';
        if (!ok)
            return false;
        if (c != ' ')
            nonBlank = true;
    }
    return nonBlank && platform::text::IsValidUtf8(name);
}

bool IsDescriptionTag(const std::string& name) {
    static const char* const kTags[] = {"Keywords",      "Char_Desc_45",  "Char_Desc_80",
                                        "Char_Desc_250", "Char_Desc_450", "Char_Desc_2000"};
    for (const char* tag : kTags) {
        if (platform::SameNameIgnoringCase(name, tag))
            return true;
    }
    return false;
}

std::string ReservedLanguageMessage(const std::string& name) {
    return "\"" + name + "\" cannot be used as a language name.";
}

AddLanguageResult AddLanguage(ProductRecord& record, const std::string& name) {
    bool exists = platform::SameNameIgnoringCase(name, "English");
    for (const DescriptionTab& tab : record.DescriptionTabs) {
        if (platform::SameNameIgnoringCase(tab.Language, name))
            exists = true;
    }
    if (exists)
        return {AddLanguageOutcome::Exists, name + " description is already created."};
    if (!IsValidLanguageName(name))
        return {AddLanguageOutcome::Invalid, kInvalidLanguageName};
    if (IsDescriptionTag(name))
        return {AddLanguageOutcome::Reserved, ReservedLanguageMessage(name)};
    CreateTab(record, name);
    return {};
}

void CreateTab(ProductRecord& record, const std::string& name) {
    record.DescriptionTabs.push_back(DescriptionTab{name, {}, {}, {}, {}, {}, {}});
}

void ClearTabs(ProductRecord& record) {
    record.DescriptionTabs.clear();
}

void DeleteTab(ProductRecord& record, std::size_t index) {
    if (index < record.DescriptionTabs.size()) {
        record.DescriptionTabs.erase(record.DescriptionTabs.begin() +
                                     static_cast<std::ptrdiff_t>(index));
    }
}

int CharactersLeft(int limit, const std::string& text) {
    return limit - static_cast<int>(platform::text::Utf8Length(text));
}

int CharactersLeft(int limit, const platform::Lines& lines) {
    int length = 0;
    for (const std::string& line : lines) {
        length += static_cast<int>(platform::text::Utf8Length(line));
    }
    return limit - length;
}

}  // namespace product
