// Description language names and the PAD file: every name the editor takes is an element
// name every common XML reader reads, and comes back from the file as itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "platform/text/encoding.h"
#include "product/description_languages.h"
#include "product/get_values.h"
#include "product/pad/pad_elements.h"
#include "product/pad/pad_reader.h"
#include "product/pad/pad_text.h"
#include "product/pad/pad_writer.h"
#include "support/xml/xml_check.h"

namespace product::pad {
namespace {

namespace fs = std::filesystem;

std::string Utf8(char32_t c) {
    std::string text;
    platform::text::AppendUtf8(text, c);
    return text;
}

// Every character the rule takes, first or later in a name, makes an element that expat (the
// fourth edition's names) and Qt's reader both read.
TEST(LanguageNames, EveryCharacterTakenIsReadByEveryParser) {
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first" : "later");
        std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<D>\r\n";
        std::vector<std::string> elements;
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const std::string name = (first ? "" : "A") + Utf8(c);
            if (!IsValidLanguageName(name))
                continue;
            elements.push_back(LanguageElement(name));
            document += "<" + elements.back() + ">x</" + elements.back() + ">\r\n";
        }
        document += "</D>";
        EXPECT_GT(elements.size(), 30000u);
        if (support::XmlError(document).empty())
            continue;
        for (const std::string& element : elements) {
            EXPECT_EQ(support::XmlError("<" + element + "/>"), "") << element;
        }
    }
}

ProductRecord Product() {
    ProductRecord product;
    ReadPad(SplitPadLines(
                platform::LoadFileToString(fs::path(TARVOLEN_TEST_DATA) / "pad" / "complete.xml")),
            product, 2026);
    return product;
}

std::string Exported(const ProductRecord& record) {
    EditorCorrections corrections;
    return WritePad(BuildValues(record, "/nonexistent/states.dat", {}, corrections));
}

// Export, import, export: the same bytes for every name the editor takes.
TEST(LanguageNames, TakenNamesComeBackFromTheFile) {
    const char* names[] = {
        "Chinese Simplified",
        "Pt-BR",
        "Brazilian  Portuguese",
        "Program Names",
        "Keyword",
        "Fran\xC3\xA7"
        "ais 2",
        "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",  // Russian
        "\xD0\xA0\xD0\xA3\xD0\xA1\xD0\xA1\xD0\x9A\xD0\x98\xD0\x99",  // RUSSIAN
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
        "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA",  // Hebrew
        "\xEC\xA1\xB0",                              // Hangul
    };
    ProductRecord product = Product();
    product.DescriptionTabs.clear();
    for (const char* name : names) {
        ASSERT_EQ(AddLanguage(product, name).Outcome, AddLanguageOutcome::Added) << name;
        DescriptionTab& tab = product.DescriptionTabs.back();
        tab.Keywords = std::string("k ") + name;
        tab.Desc45 = tab.Desc80 = std::string("Short & \"quoted\" ") + name;
        tab.Desc250 = tab.Desc450 = tab.Desc2000 = {"Long", name};
    }
    const std::string first = Exported(product);
    EXPECT_EQ(support::XmlError(first), "");
    ProductRecord back;
    ReadPad(SplitPadLines(first), back, 2026);
    ASSERT_EQ(back.DescriptionTabs.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(back.DescriptionTabs[i].Language, names[i]);
    const std::string second = Exported(back);
    EXPECT_EQ(support::XmlError(second), "");
    EXPECT_EQ(second, first);
}

// A product stored with a name the editor refuses now keeps its tab; "Create PAD" names the
// language and why instead of writing the file.
TEST(LanguageNames, StoredNamesThatCannotBeWritten) {
    using P = LanguageNameProblem;
    const struct {
        const char* Stored;
        P Problem;
        const char* Other;
        const char* Why;
    } cases[] = {
        {"2nd Language", P::Characters, "", "cannot be written as a PAD element"},
        {"My_Lang", P::Characters, "", "cannot be written as a PAD element"},
        {"Lang ", P::Characters, "", "cannot be written as a PAD element"},
        {"Pt\xEF\xBC\x88"
         "BR",
         P::Characters, "", "cannot be written as a PAD element"},
        {"L\xE2\x80\xBFx", P::Characters, "", "cannot be written as a PAD element"},
        {"Program Name", P::Reserved, "", "has the name of one of the PAD file's own elements"},
        {"keywords", P::Reserved, "", "has the name of one of the PAD file's own elements"},
        {"german", P::None, "German", "would be written as the same PAD element as"},
        {"ENGLISH", P::None, "English", "would be written as the same PAD element as"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        ProductRecord product = Product();
        product.DescriptionTabs.resize(1);
        product.DescriptionTabs[0].Language = "German";
        DescriptionTab stored = product.DescriptionTabs[0];
        stored.Language = c.Stored;
        product.DescriptionTabs.push_back(stored);
        EditorCorrections corrections;
        const ProductValues values =
            BuildValues(product, "/nonexistent/states.dat", {}, corrections);
        const auto unwritable = UnwritableLanguage(values);
        ASSERT_TRUE(unwritable.has_value());
        EXPECT_EQ(*unwritable, (UnwritableLanguageName{c.Stored, c.Problem, c.Other}));
        const std::string message = UnwritableLanguageMessage(*unwritable);
        EXPECT_EQ(message.rfind(std::string("The PAD file cannot be written: the description "
                                            "language \"") +
                                    c.Stored + "\" " + c.Why,
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find("Rename"), std::string::npos);
        // The name rules are told only when the characters are the reason.
        EXPECT_EQ(message.find(kInvalidLanguageName) != std::string::npos,
                  c.Problem == P::Characters);
    }
}

// The PAD file's own elements are the ones the export writes: a language of such a name is
// refused.
TEST(LanguageNames, ReservedNamesAreTheExportsElements) {
    ProductRecord product = Product();
    const std::string file = Exported(product);
    std::size_t elements = 0;
    for (std::size_t at = file.find('<'); at != std::string::npos; at = file.find('<', at + 1)) {
        if (file[at + 1] == '/' || file[at + 1] == '?')
            continue;
        const std::string name = file.substr(at + 1, file.find('>', at) - at - 1);
        bool language = name == "English";
        for (const DescriptionTab& tab : product.DescriptionTabs)
            language = language || name == LanguageElement(tab.Language);
        if (language)
            continue;
        ++elements;
        EXPECT_TRUE(IsPadElementName(name)) << name;
    }
    EXPECT_GT(elements, 100u);
    EXPECT_TRUE(IsReservedLanguageName("Program Name"));
    EXPECT_TRUE(IsReservedLanguageName("xml diz info"));
    EXPECT_FALSE(IsReservedLanguageName("Program"));
}

}  // namespace
}  // namespace product::pad
