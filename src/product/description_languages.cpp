#include "product/description_languages.h"

#include "platform/files/path_case.h"
#include "platform/text/encoding.h"

namespace product {

namespace {

// Characters that may begin an XML element name (XML 1.0, fifth edition), ":" left out.
bool NameStartChar(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// Characters that may follow in one; "." is left out with the other ASCII punctuation.
bool NameChar(char32_t c) {
    return NameStartChar(c) || c == '-' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

bool IsValidLanguageName(const std::string& name) {
    if (name.empty() || !platform::text::IsValidUtf8(name))
        return false;
    // The name heads its section of "description.dat" and, a blank written as "_", its
    // element of the PAD file.
    std::size_t pos = 0;
    bool first = true;
    while (pos < name.size()) {
        const char32_t c = platform::text::NextCodePoint(name, pos);
        if (first ? !NameStartChar(c) : (c != ' ' && !NameChar(c)))
            return false;
        first = false;
    }
    return true;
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
