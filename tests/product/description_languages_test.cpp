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
    for (const char* bad : {"<b>", "a/b", "   ", "", "x>y"}) {
        EXPECT_EQ(AddLanguage(record, bad).Outcome, AddLanguageOutcome::Invalid) << bad;
    }
    EXPECT_EQ(AddLanguage(record, "Chinese Simplified").Outcome, AddLanguageOutcome::Added);
    EXPECT_EQ(AddLanguage(record,
                          "Fran\xC3\xA7"
                          "ais_2-b")
                  .Outcome,
              AddLanguageOutcome::Added);
    ASSERT_EQ(record.DescriptionTabs.size(), 3u);

    record.DescriptionTabs[2].Desc45 = "third";
    DeleteTab(record, 1);
    ASSERT_EQ(record.DescriptionTabs.size(), 2u);
    EXPECT_EQ(record.DescriptionTabs[0].Language, "German");
    EXPECT_EQ(record.DescriptionTabs[1].Desc45, "third");
}

TEST(DescriptionLanguages, CountersIgnoreLineBreaks) {
    EXPECT_EQ(CharactersLeft(kDesc250Limit,
                             platform::Lines{std::string(130, 'a'), std::string(130, 'b')}),
              -10);
    EXPECT_EQ(CharactersLeft(kDesc45Limit, std::string("caf\xC3\xA9")), 41);
}

}  // namespace
}  // namespace product
