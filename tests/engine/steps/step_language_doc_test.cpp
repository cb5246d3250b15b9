// docs/STEP_LANGUAGE.md against the program: the page commands and channels it lists, the
// examples it gives, the placeholders it names, and the fuzz dictionaries of the same words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/stats/stats_steps.h"
#include "engine/steps/page_commands.h"
#include "engine/steps/placeholders.h"
#include "engine/steps/step_script.h"
#include "engine/steps/value_tables.h"
#include "platform/files/tag_line_file.h"
#include "product/product_values.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The TARVOLEN_TEST_DATA path, two parent steps up, is the root that every relative path here is
// joined to.
fs::path RepoFile(const std::string& relative) {
    return fs::path(TARVOLEN_TEST_DATA).parent_path().parent_path() / relative;
}

// The file's lines split at LF, each without its CR.
Lines FileLines(const std::string& relative) {
    const std::string text = platform::ReadFileOrThrow(RepoFile(relative));
    Lines lines;
    std::size_t start = 0;
    // Using <= pushes a final line after the last LF, so "a\nb\n" gives "a", "b" and ""; an empty
    // file gives one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Read once and kept for the rest of the run; every test shares these lines.
const Lines& Doc() {
    static const Lines lines = FileLines("docs/STEP_LANGUAGE.md");
    return lines;
}

// Counts the leading '#' characters and demands a space right after them: "### x" is 3, while
// "#x", "###" and plain text are 0.
int HeadingLevel(const std::string& line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == '#')
        ++n;
    return n > 0 && n < line.size() && line[n] == ' ' ? static_cast<int>(n) : 0;
}

// The lines under the heading, up to the next heading of its level or above; a fenced block's
// lines are never read as headings.
Lines Section(const Lines& doc, const std::string& heading) {
    // The heading line itself is never in the result, since inside turns on only after the push. A
    // heading that is not found gives no lines.
    const int level = HeadingLevel(heading);
    Lines out;
    bool inside = false, fenced = false;
    for (const std::string& line : doc) {
        // The fence line toggles before the level check, so a heading-like line inside a block
        // neither ends the section nor starts one.
        if (line.rfind("```", 0) == 0)
            fenced = !fenced;
        const int lineLevel = fenced ? 0 : HeadingLevel(line);
        if (inside && lineLevel > 0 && lineLevel <= level)
            break;
        if (inside)
            out.push_back(line);
        if (!fenced && line == heading)
            inside = true;
    }
    return out;
}

// The lines of a section before its first subsection.
Lines Lead(const Lines& section) {
    // Unlike Section, this tracks no fences: a "# " line inside a code block before the first
    // subsection also ends the lead.
    Lines out;
    for (const std::string& line : section) {
        if (HeadingLevel(line) > 0)
            break;
        out.push_back(line);
    }
    return out;
}

// The word of a heading written "### `WORD`".
std::optional<std::string> HeadingWord(const std::string& line, int level) {
    // The size check asks for at least one character between the backticks: "### `X`" gives "X",
    // while "### ``" gives nothing.
    const std::string prefix = std::string(static_cast<std::size_t>(level), '#') + " `";
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 2 || line.back() != '`')
        return std::nullopt;
    return line.substr(prefix.size(), line.size() - prefix.size() - 1);
}

// The cells of a table row, trimmed.
Lines Cells(const std::string& row) {
    // Rows must start with "| ". Each cell runs from just after a bar up to the next " |", and
    // only leading spaces are trimmed, so "| `a` | b |" gives "`a`" and "b". A cell of spaces only
    // becomes empty, because find_first_not_of returns npos and erase removes everything.
    Lines cells;
    if (row.rfind("| ", 0) != 0)
        return cells;
    std::size_t start = 1;
    for (std::size_t bar; (bar = row.find(" |", start)) != std::string::npos; start = bar + 2) {
        std::string cell = row.substr(start, bar - start);
        cell.erase(0, cell.find_first_not_of(' '));
        cells.push_back(cell);
    }
    return cells;
}

// The words of a section's table, written "`WORD`" in the first cell.
Lines TableWords(const Lines& section) {
    Lines words;
    for (const std::string& line : section) {
        const Lines cells = Cells(line);
        // Requiring more than two characters wrapped in backticks keeps out a separator row of
        // dashes and a bare "``".
        if (!cells.empty() && cells[0].size() > 2 && cells[0].front() == '`' &&
            cells[0].back() == '`')
            words.push_back(cells[0].substr(1, cells[0].size() - 2));
    }
    return words;
}

struct Fenced {
    std::string Info;
    Lines Body;
};

std::vector<Fenced> FencedBlocks(const Lines& section) {
    std::vector<Fenced> blocks;
    bool inside = false;
    for (const std::string& line : section) {
        // Info is whatever follows the opening fence. The next fence line closes the block, and an
        // unclosed block runs to the end of the lines.
        if (line.rfind("```", 0) == 0) {
            if (!inside)
                blocks.push_back({line.substr(3), {}});
            inside = !inside;
        } else if (inside) {
            blocks.back().Body.push_back(line);
        }
    }
    return blocks;
}

std::string Joined(const Lines& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

Lines CommandWords() {
    Lines words;
    for (const std::string_view word : PageCommandWords())
        words.emplace_back(word);
    return words;
}

bool IsCommandWord(const std::string& line) {
    // The list is rebuilt from PageCommandWords on every call, and the whole line must equal a
    // word exactly.
    const Lines words = CommandWords();
    return std::find(words.begin(), words.end(), line) != words.end();
}

// Duplicates are kept so that the test below can tell when a command is documented under two
// headings.
Lines DocumentedCommands() {
    Lines words;
    for (const std::string& line : Section(Doc(), "## Page commands")) {
        if (auto word = HeadingWord(line, 3))
            words.push_back(*word);
    }
    return words;
}

// What the two word lists do not share, for a message.
std::string Difference(const Lines& program, const Lines& documented) {
    // Both sides go through std::set, which sorts and deduplicates them as set_difference
    // requires.
    const std::set<std::string> a(program.begin(), program.end());
    const std::set<std::string> b(documented.begin(), documented.end());
    Lines onlyProgram, onlyDocument;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyProgram));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyDocument));
    return "not in the document: [" + Joined(onlyProgram) + "]; not in the program: [" +
           Joined(onlyDocument) + "]";
}

TEST(StepLanguageDoc, ListsEachPageCommandOfTheProgramOnce) {
    const Lines program = CommandWords();
    const Lines documented = DocumentedCommands();
    ASSERT_FALSE(program.empty());
    // Compared once as a list and once as a set: the first check catches a repeated section, the
    // second a command missing on either side.
    EXPECT_EQ(std::set<std::string>(documented.begin(), documented.end()).size(), documented.size())
        << "a command has two sections: " << Joined(documented);
    EXPECT_EQ(std::set<std::string>(program.begin(), program.end()),
              std::set<std::string>(documented.begin(), documented.end()))
        << Difference(program, documented);
}

// One "commands" example: the page, the command lines, and what they leave.
struct CommandExample {
    // Several "page:" lines are joined with newlines into one page.
    std::string Page;
    // Set only when a "checked:" line appears; it is handed on as the last checked page.
    std::optional<std::string> Checked;
    // Word and argument lines alternate, so the even positions hold command words.
    Lines Commands;
    std::vector<std::pair<std::string, std::string>> Expected;  // key, value
    Lines Fields;                                               // "name=value"
};

// Only one space after the colon is dropped, so quotes let a value keep further leading or
// trailing spaces; a lone quote character is left alone.
std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

CommandExample ParseCommandExample(const Lines& lines) {
    CommandExample example;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A command word always takes the following line as its argument, even if that line looks
        // like "key: value". A command word on the last line is stored without an argument.
        if (IsCommandWord(line)) {
            example.Commands.push_back(line);
            if (i + 1 < lines.size())
                example.Commands.push_back(lines[++i]);
            continue;
        }
        // Splitting at the first colon lets values contain colons: "text: a:b" gives key "text"
        // and value "a:b".
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            ADD_FAILURE() << "neither a page command nor a result: " << line;
            continue;
        }
        const std::string key = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        if (key == "page") {
            example.Page += (example.Page.empty() ? "" : "\n") + value;
        } else if (key == "checked") {
            example.Checked = value;
        } else if (key == "field") {
            example.Fields.push_back(value);
        } else {
            example.Expected.emplace_back(key, Unquoted(value));
        }
    }
    return example;
}

// Runs one example through the page commands with the submission's placeholders.
void CheckCommandExample(const CommandExample& example, const std::string& where) {
    SCOPED_TRACE(where);
    // Every example starts from empty product values and run variables, with the site name
    // "Example Site".
    product::ProductValues values;
    RunVariables vars;
    PlaceholderContext context{values, vars, "Example Site"};
    PageCommandOptions options;
    options.Expand = [&context](const std::string& text) {
        return ExpandPlaceholdersW(text, context);
    };
    // The pointer aims into example, which outlives the run that reads it.
    if (example.Checked)
        options.LastCheckedPage = &*example.Checked;
    FieldList names, fieldValues;
    // Extracted values are written through a view of the first ten Custom slots of vars, which is
    // where the Custom keys below read them back.
    const PageCommandsOutcome outcome =
        RunSiteScriptOnBytes(example.Page, example.Commands, names, fieldValues,
                             ExtractedValuesRef(vars.Custom.data(), 10), options);

    for (const auto& [key, value] : example.Expected) {
        if (key == "text") {
            EXPECT_EQ(std::string(outcome.WorkingText()), value) << key;
        } else if (key == "result") {
            EXPECT_EQ(outcome.CommandsResult, value) << key;
        } else if (key == "action") {
            // Action and field texts are compared after UnmarkData, so data marks put on page text
            // do not show in the expected strings.
            EXPECT_EQ(UnmarkData(outcome.FormAction), value) << key;
        } else if (key == "method") {
            EXPECT_EQ(outcome.FormMethod, value) << key;
        } else if (key == "login") {
            // "(none)" in the document stands for a login or password the commands never set.
            EXPECT_EQ(outcome.NewSiteLogin.value_or("(none)"), value) << key;
        } else if (key == "password") {
            EXPECT_EQ(outcome.NewSitePassword.value_or("(none)"), value) << key;
        } else if (key.rfind("Custom", 0) == 0) {
            // "Custom3" reads index 2, and a key such as "CustomX" makes std::stoi throw, which
            // fails the test.
            const int n = std::stoi(key.substr(6));
            ASSERT_TRUE(n >= 1 && n <= 10) << key;
            EXPECT_EQ(vars.Custom[static_cast<std::size_t>(n - 1)], value) << key;
        } else {
            ADD_FAILURE() << "no such result: " << key;
        }
    }
    if (!example.Fields.empty()) {
        Lines found;
        // Names and values are paired by index, names[i] with fieldValues[i].
        for (std::size_t i = 0; i < names.size(); ++i)
            found.push_back(UnmarkData(names[i]) + "=" + UnmarkData(fieldValues[i]));
        EXPECT_EQ(found, example.Fields);
    }
}

TEST(StepLanguageDoc, EachPageCommandHasAnExampleThatHolds) {
    const Lines section = Section(Doc(), "## Page commands");
    for (const std::string& word : DocumentedCommands()) {
        // Blocks are looked for only inside the command's own subsection of the page commands
        // section.
        const std::vector<Fenced> blocks = FencedBlocks(Section(section, "### `" + word + "`"));
        bool usesIt = false;
        for (const Fenced& block : blocks) {
            // Every block under a command must be a commands block; any other info string stops
            // the test.
            ASSERT_EQ(block.Info, "commands") << word;
            const CommandExample example = ParseCommandExample(block.Body);
            // Only even positions are command words, so an argument equal to the word does not
            // count. A command with no block at all fails the check after the loop.
            for (std::size_t i = 0; i < example.Commands.size(); i += 2)
                usesIt = usesIt || example.Commands[i] == word;
            CheckCommandExample(example, word);
        }
        EXPECT_TRUE(usesIt) << word << " has no example of its own";
    }
}

// The channel table: word and layout.
std::vector<std::pair<std::string, std::string>> DocumentedChannels() {
    std::vector<std::pair<std::string, std::string>> channels;
    for (const std::string& line : Lead(Section(Doc(), "## Channels"))) {
        const Lines cells = Cells(line);
        // Only the section's lead is read, so tables under its subsections are ignored. The first
        // cell gives the word and the second the layout, request or mail.
        if (cells.size() >= 2 && cells[0].size() > 2 && cells[0].front() == '`')
            channels.emplace_back(cells[0].substr(1, cells[0].size() - 2), cells[1]);
    }
    return channels;
}

TEST(StepLanguageDoc, ChannelsLoadInTheLayoutTheyAreListedWith) {
    const auto channels = DocumentedChannels();
    ASSERT_FALSE(channels.empty());
    for (const auto& [word, layout] : channels) {
        SCOPED_TRACE(word);
        const Lines block = {"-", "-",  "-",      word, "line 4", "line 5", "line 6", "line 7", "@",
                             "-", "-2", "failed", "-",  "-",      "-1",     "done",   "-"};
        StepScript step;
        ASSERT_TRUE(ParseStepLines(block, step));
        EXPECT_EQ(step.StepChannel, word);
        if (layout == "request") {
            EXPECT_EQ(step.StepHost, "line 4");
            EXPECT_EQ(step.SuccessText, "done");
            EXPECT_TRUE(step.MailTo.empty());
        } else {
            // Any layout other than request or mail fails here.
            ASSERT_EQ(layout, "mail");
            EXPECT_EQ(step.MailTo, "line 4");
            EXPECT_EQ(step.MailSubject, "line 5");
            EXPECT_TRUE(step.StepHost.empty());
        }
    }
}

TEST(StepLanguageDoc, StepExamplesLoad) {
    const auto channels = DocumentedChannels();
    int examples = 0;
    // Every step block anywhere in the document is parsed, not only those in one section.
    for (const Fenced& block : FencedBlocks(Doc())) {
        if (block.Info != "step")
            continue;
        ++examples;
        SCOPED_TRACE(Joined(block.Body));
        StepScript step;
        bool loaded = false;
        // A throw is reported as a failure without ending the test, and loaded then stays false.
        EXPECT_NO_THROW(loaded = ParseStepLines(block.Body, step));
        EXPECT_TRUE(loaded);
        const auto channel = std::find_if(channels.begin(), channels.end(), [&](const auto& c) {
            return c.first == step.StepChannel;
        });
        // The parsed channel must be one the channel table lists, and that table entry supplies
        // the layout checked next.
        ASSERT_NE(channel, channels.end()) << step.StepChannel;
        if (channel->second == "request") {
            EXPECT_EQ(step.StepFieldNames.size(), step.StepFieldValues.size());
        }
        // Page commands alternate word and argument, so only the even positions are checked as
        // words.
        EXPECT_TRUE(step.PageCommands.empty() || HasRunnablePageCommands(step.PageCommands));
        for (std::size_t i = 0; i < step.PageCommands.size(); i += 2)
            EXPECT_TRUE(IsCommandWord(step.PageCommands[i])) << step.PageCommands[i];
    }
    EXPECT_GT(examples, 0);
}

// The document's text with the table escapes of bars undone.
std::string DocText() {
    std::string text;
    for (const std::string& line : Doc()) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            // A backslash directly before a bar is dropped, so a table cell written "\|Name\|"
            // reads "|Name|" and the regex below can find it.
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|')
                continue;
            text += line[i];
        }
        text += '\n';
    }
    return text;
}

TEST(StepLanguageDoc, NamesOnlyPlaceholdersTheProgramKnows) {
    product::ProductValues values;
    RunVariables vars;
    vars.PriceDollars = "0";
    PlaceholderContext context{values, vars, "Example Site"};
    ExtractedValues statsValues;
    StatsPlaceholders stats{context, statsValues, ""};

    const std::string text = DocText();
    // A token is a bar, then a letter or '#', then letters, digits, '#', parentheses or hyphens,
    // and a closing bar.
    const std::regex token(R"(\|[A-Za-z#][A-Za-z0-9#()\-]*\|)");
    int named = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token);
         it != std::sregex_iterator(); ++it) {
        const std::string name = it->str();
        ++named;
        // kOSMultiSelect, and names containing "|ZeroPrice" or "|Limiting(" in any letter case,
        // are counted but not checked.
        if (name == kOSMultiSelect || platform::ContainsNoCase(name, "|ZeroPrice") ||
            platform::ContainsNoCase(name, "|Limiting("))
            continue;
        bool known = false;
        try {
            known = ExactPlaceholderValue(name, context).has_value();
        } catch (const std::exception&) {
            known = true;  // found, and its value could not be made here
        }
        // A name the exact lookup does not know still counts as known if the stats expansion
        // changes its text.
        known = known || StatsPlaceholderValue(name, stats).Text != name;
        EXPECT_TRUE(known) << name << " is no placeholder";
    }
    // Fails when the regex finds no tokens at all, so the loop cannot pass without checking
    // anything.
    EXPECT_GT(named, 0);
}

TEST(StepLanguageDoc, NamesEveryCheckBoxValueTableAndExtractedValue) {
    const std::string text = DocText();
    Lines names;
    // Every checkbox and every value-table member up to TextArea must appear in backticks, and so
    // must four Custom names.
    for (int i = 0; i < kCheckboxCount; ++i)
        names.push_back(CheckboxPlaceholder(static_cast<Checkbox>(i)));
    for (int i = 0; i <= static_cast<int>(ValueTableMember::TextArea); ++i)
        names.push_back(ValueTablePlaceholder(static_cast<ValueTableMember>(i)));
    names.push_back("|Custom1|");
    names.push_back("|Custom10|");
    names.push_back("|Custom11|");
    names.push_back("|Custom14|");
    for (const std::string& name : names)
        EXPECT_NE(text.find("`" + name + "`"), std::string::npos) << name;
}

// The words of a libFuzzer dictionary: the quoted part of each kw="..." line.
std::set<std::string> DictionaryWords(const std::string& harness) {
    std::set<std::string> words;
    for (const std::string& line : FileLines("fuzz/dict/" + harness + ".dict")) {
        // Lines starting with '#' are skipped. The word is everything between the first and last
        // double quote, so a line with a single quote gives nothing, since close then equals open.
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (line.rfind('#', 0) != 0 && open != std::string::npos && close > open)
            words.insert(line.substr(open + 1, close - open - 1));
    }
    return words;
}

TEST(FuzzDictionaries, HoldEveryWordOfTheStepLanguage) {
    const std::set<std::string> commands = DictionaryWords("page_commands");
    for (const std::string& word : CommandWords())
        EXPECT_TRUE(commands.contains(word)) << word << " is not in page_commands.dict";

    const std::set<std::string> steps = DictionaryWords("step_lines");
    // The step dictionary must hold each word of the Method words table and each channel word from
    // the channel table.
    Lines stepWords = TableWords(Section(Doc(), "#### Method words"));
    EXPECT_FALSE(stepWords.empty());
    for (const auto& [word, layout] : DocumentedChannels())
        stepWords.push_back(word);
    for (const std::string& word : stepWords)
        EXPECT_TRUE(steps.contains(word)) << word << " is not in step_lines.dict";
}

}  // namespace
}  // namespace engine
