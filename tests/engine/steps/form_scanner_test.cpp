/*
 * Tests the form scanner: reading one attribute from a tag, collecting input fields from HTML,
 * choosing the n-th form with its action and method, and splitting checkbox names into pairs.
 * ExtractValues appends to the lists it is given. ExtractForm clears them first and collects the
 * fields of each form up to the chosen one.
 */
#include "engine/steps/form_scanner.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ExtractValueFromTag, Cases) {
    struct Case {
        const char* tag;
        const char* key;
        const char* value;
    };
    // The key matches in any case, but only at the start of an attribute. A quoted value is taken
    // whole, an unclosed quote runs to the end, an unquoted value stops at a blank, and a stray
    // quote inside it is dropped.
    const Case cases[] = {
        {R"(input type="text" name="email")", "NAME=", "email"},
        {R"(input NAME='email' value="a b c")", "VALUE=", "a b c"},  // quoted value whole
        {R"(input name=plain value=x)", "name=", "plain"},
        {R"(input data-name="wrong" name="right")", "NAME=", "right"},  // key at attribute start
        {R"(input data-name="wrong")", "NAME=", ""},
        {R"(input name="">)", "NAME=", ""},
        {R"(input value=)", "VALUE=", ""},
        {R"(form action="/cgi/post.pl" method=post)", "ACTION=", "/cgi/post.pl"},
        {R"(form action="/cgi/post.pl" method=post)", "METHOD=", "post"},
        {R"(input type=hidden)", "NAME=", ""},
        {R"(input name="unclosed value)", "NAME=", "unclosed value"},
        {R"(input name=a"b)", "NAME=", "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractValueFromTag(c.tag, c.key), c.value) << c.tag << " / " << c.key;
    }
}

// Only input tags count: select and textarea are skipped. An input with src is skipped unless its
// type is hidden, so "img" is left out and "h" kept.
TEST(ExtractValues, InputsOnlyImagesUnlessHiddenCheckboxesAlways) {
    FieldList names{"kept"}, values{"1"};
    ExtractValues(
        R"(<input type="text" name="a" value="1"><select name="s"><option value=2>)"
        R"(</select><textarea name="t">x</textarea><input type=image src="b.gif" name="img">)"
        R"(<input type=hidden src="x" name="h" value="hv">)"
        R"(<input type=checkbox name="c" value="on">)",
        names, values);
    EXPECT_EQ(names, (FieldList{"kept", "a", "h", "c"}));
    EXPECT_EQ(values, (FieldList{"1", "1", "hv", "on"}));
}

class ExtractFormTest : public ::testing::Test {
  protected:
    FieldList names{"old"}, values{"old"};
    std::string action, method;
    // The '>' signs in the paragraph text and the upper-case second form check that tag ends and
    // tag names are read correctly.
    static constexpr const char* kTwoForms =
        R"(<html><form action="/one" method="get"><input name="q" value="x"></form>)"
        R"(<p>text > more > still</p><FORM ACTION="/two" METHOD=POST>)"
        R"(<input name="a" value="1"><input type=hidden name="h" value="2"></FORM>)";
};

TEST_F(ExtractFormTest, FirstForm) {
    ExtractForm(kTwoForms, names, values, action, method, 1);
    EXPECT_EQ(names, FieldList{"q"});
    EXPECT_EQ(values, FieldList{"x"});
    EXPECT_EQ(action, "/one");
    EXPECT_EQ(method, "get");
}

TEST_F(ExtractFormTest, SecondFormKeepsFieldsOfFirst) {
    ExtractForm(kTwoForms, names, values, action, method, 2);
    EXPECT_EQ(names, (FieldList{"q", "a", "h"}));
    EXPECT_EQ(values, (FieldList{"x", "1", "2"}));
    EXPECT_EQ(action, "/two");
    EXPECT_EQ(method, "POST");
}

// A number past the last form, zero or a negative number selects the last form; its lists hold the
// fields of both forms.
TEST_F(ExtractFormTest, FewerFormsThanAskedGivesLastForm) {
    for (int n : {3, 0, -1}) {
        ExtractForm(kTwoForms, names, values, action, method, n);
        EXPECT_EQ(names.size(), 3u) << n;
        EXPECT_EQ(action, "/two") << n;
    }
}

TEST_F(ExtractFormTest, NoFormClearsListsAndKeepsActionUntouched) {
    action = "prev";
    ExtractForm("<form name=x><input name=a></form>", names, values, action, method, 1);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(action, "prev");  // a form tag needs an action to count
}

// The action is still taken from the opening tag, but no fields are added without a closing tag.
TEST_F(ExtractFormTest, UnclosedFormAddsNothing) {
    ExtractForm(R"(<form action="/a"><input name="a" value="1">)", names, values, action, method,
                1);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(action, "/a");
}

// A name with '+' is split at its first '+' into name and value, and kept only when its value is
// "on" in any case: "a+b+c" gives a = "b+c". "cat+6" with "" and "x+y" with "off" are dropped,
// while a name without '+' keeps its own value.
TEST(BuildFieldLists, CheckBoxPairs) {
    const SentFields sent =
        BuildFieldLists({"cat+5", "cat+6", "a+b+c", "plain", "x+y"}, {"on", "", "ON", "v", "off"});
    EXPECT_EQ(sent.Names, (FieldList{"cat", "a", "plain"}));
    EXPECT_EQ(sent.Values, (FieldList{"5", "b+c", "v"}));
}

}  // namespace
}  // namespace engine
