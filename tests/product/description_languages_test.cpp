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

    // A name heads its section of the description file and, a blank written "_", its element
    // of the PAD file: every XML reader must read that element, and the import must take it
    // back as the same name.
    using O = AddLanguageOutcome;
    const struct {
        const char* Name;
        O Outcome;
    } cases[] = {
        {"<b>", O::Invalid},
        {"a/b", O::Invalid},
        {"   ", O::Invalid},
        {"", O::Invalid},
        {"x>y", O::Invalid},
        {"2nd Language", O::Invalid},
        {"-Dialect", O::Invalid},
        {" German", O::Invalid},
        {"Lang.1", O::Invalid},
        {"a:b", O::Invalid},
        {"\xC3\x97times", O::Invalid},  // ×
        {"ab\xC3\x97", O::Invalid},
        {"\xCC\x81"
         "accent",
         O::Invalid},
        // Letters of the fifth edition that older readers refuse.
        {"Pt\xEF\xBC\x88"
         "BR",
         O::Invalid},                    // a fullwidth parenthesis
        {"L\xE2\x80\xBFx", O::Invalid},  // an undertie
        {"\xE1\x80\x80x", O::Invalid},   // Myanmar
        // Names that would come back otherwise from the PAD file.
        {"My_Lang", O::Invalid},
        {"_Lang", O::Invalid},
        {"Lang_", O::Invalid},
        {"Lang ", O::Invalid},
        {"Keywords ", O::Invalid},
        // The PAD file's own elements, in any case, and the description file's tags.
        {"Program Name", O::Reserved},
        {"company name", O::Reserved},
        {"PROGRAM DESCRIPTIONS", O::Reserved},
        {"Char Desc 45", O::Reserved},
        {"Keywords", O::Reserved},
        {"EULA", O::Reserved},
        {"Country", O::Reserved},
        // Names the editor takes.
        {"Keyword", O::Added},
        {"Chinese Simplified", O::Added},
        {"Program Names", O::Added},
        {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", O::Added},
        {"\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", O::Added},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", O::Added},
        {"Fran\xC3\xA7"
         "ais 2-b",
         O::Added},
        {"Brazilian  Portuguese", O::Added},
    };
    for (const auto& c : cases) {
        const std::size_t tabs = record.DescriptionTabs.size();
        const AddLanguageResult result = AddLanguage(record, c.Name);
        EXPECT_EQ(result.Outcome, c.Outcome) << c.Name;
        EXPECT_EQ(record.DescriptionTabs.size(), tabs + (c.Outcome == O::Added ? 1 : 0)) << c.Name;
        if (c.Outcome == O::Invalid) {
            EXPECT_EQ(result.Message, kInvalidLanguageName) << c.Name;
        }
        // The message says why the name is taken already.
        if (c.Outcome == O::Reserved) {
            EXPECT_EQ(result.Message, std::string("\"") + c.Name +
                                          "\" cannot be used as a language name: the PAD file "
                                          "has an element of that name of its own.");
        }
    }
    ASSERT_EQ(record.DescriptionTabs.size(), 9u);

    record.DescriptionTabs[4].Desc45 = "fifth";
    DeleteTab(record, 3);
    ASSERT_EQ(record.DescriptionTabs.size(), 8u);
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
