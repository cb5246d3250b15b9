#include "product/description_languages.h"

#include <gtest/gtest.h>

namespace product {
namespace {

TEST(DescriptionLanguages, AddingChecksDuplicatesAndNames) {
    ProductRecord record;
    EXPECT_EQ(AddLanguage(record, "German").Outcome, AddLanguageOutcome::Added);
    const AddLanguageResult again = AddLanguage(record, "gERMAN");
    EXPECT_EQ(again.Outcome, AddLanguageOutcome::Exists);
    EXPECT_EQ(again.Message, "gERMAN description is already created.");
    EXPECT_EQ(AddLanguage(record, "english").Outcome, AddLanguageOutcome::Exists);
    // A name heads its section of the description file and its element of the PAD file.
    for (const char* bad : {"<b>", "a/b", "   ", "", "x>y", "2nd Language", "-Dialect", " German",
                            "Lang.1", "a:b", "\xC3\x97times", "ab\xC3\x97",
                            "\xCC\x81"
                            "accent"}) {
        EXPECT_EQ(AddLanguage(record, bad).Outcome, AddLanguageOutcome::Invalid) << bad;
    }
    // Names of the fields inside a section would end it when read back.
    for (const char* tag : {"Keywords", "char_desc_45", "CHAR_DESC_2000"}) {
        const AddLanguageResult result = AddLanguage(record, tag);
        EXPECT_EQ(result.Outcome, AddLanguageOutcome::Reserved) << tag;
        EXPECT_EQ(result.Message,
                  std::string("\"") + tag + "\" cannot be used as a language name.");
    }
    EXPECT_EQ(AddLanguage(record, "Keyword").Outcome, AddLanguageOutcome::Added);
    EXPECT_EQ(AddLanguage(record, "Chinese Simplified").Outcome, AddLanguageOutcome::Added);
    EXPECT_EQ(
        AddLanguage(record, "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC")
            .Outcome,
        AddLanguageOutcome::Added);
    EXPECT_EQ(AddLanguage(record,
                          "Fran\xC3\xA7"
                          "ais_2-b")
                  .Outcome,
              AddLanguageOutcome::Added);
    ASSERT_EQ(record.DescriptionTabs.size(), 5u);

    record.DescriptionTabs[4].Desc45 = "fifth";
    DeleteTab(record, 3);
    ASSERT_EQ(record.DescriptionTabs.size(), 4u);
    EXPECT_EQ(record.DescriptionTabs[1].Language, "Keyword");
    EXPECT_EQ(record.DescriptionTabs[3].Desc45, "fifth");
}

TEST(DescriptionLanguages, CountersIgnoreLineBreaks) {
    EXPECT_EQ(CharactersLeft(kDesc250Limit,
                             platform::Lines{std::string(130, 'a'), std::string(130, 'b')}),
              -10);
    EXPECT_EQ(CharactersLeft(kDesc45Limit, std::string("caf\xC3\xA9")), 41);
}

}  // namespace
}  // namespace product
