#include "support/fixtures/golden_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace support::fixtures {
namespace {

namespace fs = std::filesystem;

// Where two texts part: "line N" with both lines as they stand (line ends shown), or "" when
// they are the same bytes.
std::string FirstDifference(const std::string& want, const std::string& got) {
    if (want == got)
        return "";
    std::size_t start = 0;
    int line = 1;
    for (;;) {
        const std::size_t wantEnd = want.find('\n', start);
        const std::size_t gotEnd = got.find('\n', start);
        const std::string a =
            want.substr(start, wantEnd == std::string::npos ? wantEnd : wantEnd + 1 - start);
        const std::string b =
            got.substr(start, gotEnd == std::string::npos ? gotEnd : gotEnd + 1 - start);
        if (a != b || wantEnd == std::string::npos || gotEnd == std::string::npos) {
            auto shown = [](std::string s) {
                for (std::size_t at = 0; (at = s.find_first_of("\r\n", at)) != std::string::npos;)
                    s.replace(at, 1, s[at] == '\r' ? "\\r" : "\\n"), at += 2;
                return s.empty() ? std::string("(end of file)") : s;
            };
            return "line " + std::to_string(line) + ": checked in \"" + shown(a) +
                   "\", generated \"" + shown(b) + "\"";
        }
        start = wantEnd + 1;
        ++line;
    }
}

TEST(GoldenFixtures, FirstDifferenceNamesTheLineAndItsEnds) {
    const struct {
        const char* want;
        const char* got;
        const char* said;
    } cases[] = {
        {"a\r\nb", "a\r\nb", ""},
        {"a\r\nb", "a\r\nc", "line 2: checked in \"b\", generated \"c\""},
        {"a\r\nb", "a\nb", "line 1: checked in \"a\\r\\n\", generated \"a\\n\""},
        {"a\r\nb", "a\r\nb\r\n", "line 2: checked in \"b\", generated \"b\\r\\n\""},
        {"a\r\n", "a\r\nb", "line 2: checked in \"(end of file)\", generated \"b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstDifference(c.want, c.got), c.said) << c.want << " / " << c.got;
}

// Each checked-in fixture is what make_fixtures writes, byte for byte.
TEST(GoldenFixtures, CheckedInFixturesAreWhatTheGeneratorWrites) {
    const TempFolder temp;
    WriteGoldenFixtures(temp.path());
    const fs::path data = TARVOLEN_TEST_DATA;
    for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), temp.path());
        ASSERT_TRUE(fs::exists(data / relative))
            << relative << " is generated but not checked in: run make_fixtures";
        EXPECT_EQ(FirstDifference(platform::LoadFileToString(data / relative),
                                  platform::LoadFileToString(entry.path())),
                  "")
            << relative << " differs from what make_fixtures writes";
    }
}

}  // namespace
}  // namespace support::fixtures
