#include "sitedb/field_text.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace sitedb {
namespace {

// Each length around the inline limit, and texts whose bytes are not ASCII.
const std::vector<std::string> kTexts = {
    "",
    "-",
    std::string(14, 'a'),
    std::string(15, 'b'),
    std::string(255, 'c'),
    "Fran\xC3\xA7"
    "ais \xE6\x97\xA5\xE6\x9C\xAC",  // UTF-8
    std::string("a\0b", 3),
};

void ExpectHolds(const FieldText& t, const std::string& text) {
    EXPECT_EQ(t.size(), text.size());
    EXPECT_EQ(t.empty(), text.empty());
    EXPECT_EQ(t.view(), text);
    EXPECT_EQ(t.str(), text);
    EXPECT_EQ(std::string_view(t), text);
    EXPECT_EQ(t.data(), t.c_str());
    EXPECT_EQ(t.c_str()[text.size()], '\0');
}

TEST(FieldText, HoldsEveryTextAsGiven) {
    ExpectHolds(FieldText(), "");
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text.size());
        ExpectHolds(FieldText(text), text);
        ExpectHolds(FieldText(std::string_view(text)), text);
        FieldText assigned = "old value longer than the inline room";
        assigned = text;
        ExpectHolds(assigned, text);
        assigned = std::string_view(text);
        ExpectHolds(assigned, text);
        if (text.find('\0') == std::string::npos) {
            ExpectHolds(FieldText(text.c_str()), text);
            assigned = text.c_str();
            ExpectHolds(assigned, text);
        }
        assigned.clear();
        ExpectHolds(assigned, "");
    }
}

// An empty view points nowhere; it makes the empty text however it is given (the sanitizer
// build stops on a copy from no address).
TEST(FieldText, AnEmptyViewIsTheEmptyText) {
    ExpectHolds(FieldText(std::string_view{}), "");
    FieldText inline_ = "short";
    inline_ = std::string_view{};
    ExpectHolds(inline_, "");
    FieldText onHeap = "old value longer than the inline room";
    onHeap = std::string_view{};
    ExpectHolds(onHeap, "");
}

TEST(FieldText, CopiesAndMovesKeepTheText) {
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text.size());
        for (const std::string& before : kTexts) {
            const FieldText source(text);
            FieldText copy(source);
            ExpectHolds(copy, text);
            FieldText target(before);
            target = source;
            ExpectHolds(target, text);
            ExpectHolds(source, text);
            FieldText moved(std::move(copy));
            ExpectHolds(moved, text);
            FieldText moveTarget(before);
            moveTarget = std::move(moved);
            ExpectHolds(moveTarget, text);
            // A moved-from text is empty and usable.
            ExpectHolds(moved, "");
            moved = before;
            ExpectHolds(moved, before);
        }
        FieldText self(text);
        FieldText& alias = self;
        self = alias;
        ExpectHolds(self, text);
        self = std::move(alias);
        ExpectHolds(self, text);
        // Assigning a view of its own text.
        self = self.view().substr(text.size() / 2);
        ExpectHolds(self, text.substr(text.size() / 2));
    }
}

TEST(FieldText, ComparesByItsBytes) {
    for (const std::string& a : kTexts) {
        for (const std::string& b : kTexts) {
            const bool same = a == b;
            const FieldText ta(a);
            EXPECT_EQ(ta == FieldText(b), same);
            EXPECT_EQ(ta != FieldText(b), !same);
            EXPECT_EQ(ta == b, same);
            EXPECT_EQ(b == ta, same);
            EXPECT_EQ(ta == std::string_view(b), same);
            EXPECT_EQ(std::string_view(b) != ta, !same);
        }
    }
    const FieldText fifteen(std::string(15, 'b'));
    EXPECT_TRUE(fifteen == "bbbbbbbbbbbbbbb");
    EXPECT_TRUE(fifteen != "bbbbbbbbbbbbbb");
    EXPECT_TRUE("bbbbbbbbbbbbbbbb" != fifteen);
    EXPECT_TRUE(FieldText() == "");
}

}  // namespace
}  // namespace sitedb
