#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/files/tag_line_file.h"
#include "product/product_fields.h"
#include "product/product_files.h"
#include "product/product_lists.h"
#include "product/product_record.h"
#include "support/fixtures/golden_fixtures.h"

namespace product {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(TARVOLEN_TEST_DATA) / "product" / "every_field";
constexpr int kYear = support::fixtures::kEveryFieldYear;

// Two values of one field, as its kind keeps it.
bool SameValue(const ProductField& field, const ProductRecord& a, const ProductRecord& b) {
    if (field.Text)
        return a.*field.Text == b.*field.Text;
    if (field.Flag)
        return a.*field.Flag == b.*field.Flag;
    if (field.Block)
        return a.*field.Block == b.*field.Block;
    return a.*field.Ticked == b.*field.Ticked;
}

// Every field holds a value of its own, as the generated fixtures were written from.
ProductRecord EveryField() {
    std::vector<std::string> faults;
    ProductRecord r = support::fixtures::EveryFieldProduct(faults);
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
    return r;
}

using FileCase = support::fixtures::ProductFileCase;
const std::vector<FileCase>& kFiles = support::fixtures::EveryFieldFiles();

platform::Lines Fixture(const fs::path& path) {
    return platform::SplitLines(platform::LoadFileToString(path));
}

TEST(ProductFields, EveryFileKeepsItsLinesAndOrder) {
    const ProductRecord full = EveryField();
    ProductRecord cleared = full;
    ClearSomeFields(cleared);
    for (const FileCase& file : kFiles) {
        EXPECT_EQ(file.write(full), Fixture(kFixtures / file.fixture)) << file.name;
        // What clearing keeps shows in the files written after it.
        EXPECT_EQ(file.write(cleared), Fixture(kFixtures / "cleared" / file.fixture)) << file.name;
    }
}

TEST(ProductFields, EveryFileReadsBackWhatItWrote) {
    const ProductRecord full = EveryField();
    for (const FileCase& file : kFiles) {
        if (std::string(file.name) == "Company.dat")
            continue;  // holds the state only when picked from the list
        const platform::Lines lines = file.write(full);
        ProductRecord read;
        file.read(lines, read);
        EXPECT_EQ(file.write(read), lines) << file.name;
    }
}

}  // namespace
}  // namespace product

#include "product/editor/field_rules.h"

namespace product {
namespace {

// The editor's single-line fields in editor order: the order the tag-mark check lists them.
TEST(ProductFields, TagMarksListEverySingleLineFieldInEditorOrder) {
    ProductRecord r = EveryField();
    std::string listed;
    std::istringstream tags(platform::LoadFileToString(kFixtures / "single_line_fields.txt"));
    for (std::string tag; std::getline(tags, tag);) {
        std::string* text = TextField(r, {tag, -1});
        ASSERT_NE(text, nullptr) << tag;
        *text += "<";
        listed += tag + "\n";
    }
    std::string found;
    for (const FieldRef& field : FieldsWithTagMarks(r)) {
        if (field.Tab == -1 && field.Tag.rfind("Char_Desc", 0) != 0 && field.Tag != "Keywords")
            found += field.Tag + "\n";
    }
    EXPECT_EQ(found, listed);
}

}  // namespace
}  // namespace product

#include "product/editor/quick_help.h"
#include "product/product_fields.h"

namespace product {
namespace {

// A row that does not say how to reach its value, or two rows on one line of a file, would
// lose a field or swap two in the files.
TEST(ProductFieldTable, EveryRowReachesItsValueAndHasALineOfItsOwn) {
    const ProductRecord record;
    std::map<std::pair<FieldFile, int>, std::string> lines;
    std::set<std::string> tags;
    for (const ProductField& field : ProductFields()) {
        EXPECT_TRUE(tags.insert(field.Tag).second) << field.Tag;
        EXPECT_TRUE(lines.emplace(std::pair{field.File, field.Line}, field.Tag).second)
            << field.Tag << " shares its line with " << lines[{field.File, field.Line}];
        const bool text = field.Text != nullptr;
        EXPECT_EQ(text, IsSingleLineText(field) || field.Kind == FieldKind::Option) << field.Tag;
        EXPECT_EQ(field.Flag != nullptr, field.Kind == FieldKind::Flag) << field.Tag;
        EXPECT_EQ(field.Block != nullptr, field.Kind == FieldKind::Block) << field.Tag;
        EXPECT_EQ(field.Ticked != nullptr, field.Kind == FieldKind::Ticks) << field.Tag;
        EXPECT_EQ(field.ListEntries != nullptr, field.Kind == FieldKind::List ||
                                                    field.Kind == FieldKind::ListAnyCase ||
                                                    field.Kind == FieldKind::Option)
            << field.Tag;
        EXPECT_NE(field.Page, nullptr) << field.Tag;
    }
    // Each file's lines count from 0 without a gap.
    std::map<FieldFile, int> next;
    for (const auto& [place, tag] : lines)
        EXPECT_EQ(place.second, next[place.first]++) << tag;
}

// Quick help explains every field but the registration method and codes.
TEST(ProductFieldTable, EveryFieldHasQuickHelp) {
    for (const ProductField& field : ProductFields()) {
        const bool help = !QuickHelpLines(field.Tag).empty();
        EXPECT_EQ(help, std::string(field.Page) != "Registration code") << field.Tag;
    }
}

// A rule reads what its row holds: a rule over the text runs only on a single-line field, a
// tick rule on a check list; the block rules are the description tabs' alone.
TEST(ProductFieldTable, EveryRuleReadsWhatItsRowHolds) {
    for (const ProductField& field : ProductFields()) {
        for (const FieldRule& rule : field.Rules) {
            EXPECT_FALSE(std::string(rule.Message).empty()) << field.Tag;
            switch (rule.Test) {
                case RuleTest::NoText:
                case RuleTest::OverLimit:
                    ADD_FAILURE() << field.Tag << ": a block rule on a field of the table";
                    break;
                case RuleTest::NoTick:
                    EXPECT_EQ(field.Kind, FieldKind::Ticks) << field.Tag;
                    break;
                case RuleTest::NoCurrency:
                case RuleTest::NoExpireBasis:
                    break;  // they read the price and the expire fields themselves
                default:
                    EXPECT_TRUE(IsSingleLineText(field)) << field.Tag;
            }
        }
        if (field.Keep || field.OptionalUrl) {
            EXPECT_EQ(field.Kind, FieldKind::Text) << field.Tag;
        }
    }
}

// A field whose check fails on an empty product must be among those the whole-form check
// visits, and the whole-form check visits only fields it can find.
TEST(ProductFieldTable, TheWholeFormCheckVisitsEveryFieldThatCanFail) {
    std::string login, password;
    CheckContext context;
    context.FileExists = [](const std::string&) { return false; };
    context.OtherText = [&](const std::string& tag) -> std::string* {
        return tag == "Common_Login" ? &login : tag == "Common_Password" ? &password : nullptr;
    };
    ProductRecord record;
    std::set<std::string> visited;
    for (const FieldVisit& visit : ExamineErrors(record, false, context).Visits) {
        visited.insert(visit.Field.Tag);
        const bool description =
            visit.Field.Tag == "Keywords" || visit.Field.Tag.rfind("Char_Desc_", 0) == 0;
        const bool known =
            FindProductField(visit.Field.Tag) || context.OtherText(visit.Field.Tag) || description;
        EXPECT_TRUE(known) << visit.Field.Tag;
    }
    for (const ProductField& field : ProductFields()) {
        ProductRecord empty;
        if (!ExamineField(empty, {field.Tag, -1}, context).Passed()) {
            EXPECT_TRUE(visited.count(field.Tag)) << field.Tag;
        }
    }
}

}  // namespace
}  // namespace product

#include "product/get_values.h"
#include "product/pad/pad_elements.h"
#include "product/pad/pad_reader.h"
#include "product/pad/pad_text.h"
#include "product/pad/pad_writer.h"

namespace product {
namespace {

// The PAD file carries a field under the element the table names, and a text the table says
// it does not carry appears nowhere in it.
TEST(ProductFieldTable, PadElementsCarryTheirFields) {
    const ProductRecord record = EveryField();
    EditorCorrections corrections;
    const std::string padFile =
        pad::WritePad(BuildValues(record, "/nonexistent/states.dat", {}, corrections));
    for (const ProductField& field : ProductFields()) {
        if (!field.Pad) {
            if (field.Kind == FieldKind::Text) {
                EXPECT_EQ(padFile.find(">" + record.*field.Text + "<"), std::string::npos)
                    << field.Tag;
            }
            continue;
        }
        EXPECT_TRUE(pad::IsPadElementName(field.Pad)) << field.Tag;
        const std::string open = std::string("<") + field.Pad + ">";
        EXPECT_NE(padFile.find(open), std::string::npos) << field.Tag;
        if (field.Kind == FieldKind::Text) {
            EXPECT_NE(padFile.find(open + record.*field.Text + "</"), std::string::npos)
                << field.Tag;
        }
    }
}

// Every field the table maps to a PAD element goes out under it and the import reads it back
// into its own member, so that a second export writes the same line; a field it does not map
// the import leaves alone.
TEST(ProductFieldTable, PadFieldsGoOutAndComeBack) {
    ProductRecord record = EveryField();
    // Values the import takes as they stand (a commission is a whole number), every box ticked.
    int number = 100;
    for (const ProductField& field : ProductFields()) {
        if (field.Kind == FieldKind::Text)
            record.*field.Text = std::to_string(++number);
        if (field.Flag)
            record.*field.Flag = true;
    }
    const auto exported = [](const ProductRecord& r) {
        EditorCorrections corrections;
        return pad::WritePad(BuildValues(r, "/nonexistent/states.dat", {}, corrections));
    };
    const auto lineOf = [](const std::string& file, const std::string& element) {
        const std::size_t at = file.find("<" + element + ">");
        return at == std::string::npos ? std::string() : file.substr(at, file.find('\r', at) - at);
    };
    const std::string written = exported(record);
    ProductRecord back;
    pad::ReadPad(pad::SplitPadLines(written), back, kYear);
    const std::string again = exported(back);
    const ProductRecord untouched;
    for (const ProductField& field : ProductFields()) {
        if (!field.Pad) {
            EXPECT_TRUE(SameValue(field, back, untouched)) << field.Tag << " is read from PAD";
            continue;
        }
        const std::string line = lineOf(written, field.Pad);
        if (field.Kind == FieldKind::Text) {
            EXPECT_EQ(line, std::string("<") + field.Pad + ">" + record.*field.Text + "</" +
                                field.Pad + ">");
        }
        EXPECT_NE(line, "") << field.Tag;
        EXPECT_EQ(lineOf(again, field.Pad), line) << field.Tag;
        EXPECT_FALSE(SameValue(field, back, untouched)) << field.Tag << " is not read from PAD";
    }
}

// The two tables agree: the element a field names reads into the field's member, and an
// element that reads into a field of the table is the one that field names.
TEST(ProductFieldTable, NamesTheElementThatReadsIt) {
    const auto readsInto = [](const pad::PadElement& element, const ProductField& field) {
        return (field.Text && element.Text == field.Text) ||
               (field.Flag && element.Flag == field.Flag) ||
               (field.Block && element.Block == field.Block) ||
               (field.Ticked && element.Block == field.Ticked);
    };
    for (const ProductField& field : ProductFields()) {
        const pad::PadElement* named = nullptr;
        for (const pad::PadElement& element : pad::PadElements()) {
            if (field.Pad && std::string_view(element.Name) == field.Pad)
                named = &element;
            if (element.Read != pad::PadRead::Not && readsInto(element, field)) {
                EXPECT_STREQ(field.Pad, element.Name) << field.Tag;
            }
        }
        if (!field.Pad)
            continue;
        ASSERT_NE(named, nullptr) << field.Tag << " names no element of the PAD file";
        EXPECT_TRUE(readsInto(*named, field)) << field.Tag;
    }
}

}  // namespace
}  // namespace product
