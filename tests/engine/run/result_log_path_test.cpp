// A result log deleted, moved or replaced while the run goes on: every later line reaches the
// file that the log's path names then.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/tag_line_file.h"
#include "run_fixture.h"
#include "support/temp_folder.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using support::ScriptedReply;

TEST(ResultLogPath, EveryLineReachesTheFileTheLogsPathNames) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& log)> change;  // done as site B begins
        platform::Lines result;                           // Result.txt at the end
        platform::Lines moved;                            // "Moved.txt" at the end
    };
    const Case cases[] = {
        {"deleted", [](const fs::path& log) { fs::remove(log); }, {"B - Done", "C - Done"}, {}},
        {"moved",
         [](const fs::path& log) { fs::rename(log, log.parent_path() / "Moved.txt"); },
         {"B - Done", "C - Done"},
         {"A - Done"}},
        {"replaced",
         [](const fs::path& log) {
             const fs::path other = log.parent_path() / "Other.txt";
             support::WriteFile(other, "kept line\r\n");
             fs::rename(other, log);
         },
         {"kept line", "B - Done", "C - Done"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f;
        f.Server.On("/ok", ScriptedReply::Text("thank you"));
        for (const char* site : {"A", "B", "C"})
            f.AddSite(site, {{"sub", f.Block({.Path = "/ok", .SuccessText = "thank"})}});
        const fs::path log = f.RunFolder() / "Result.txt";
        f.Driver.View().SetOnCall([&](const std::string& call) {
            if (call == "AddSiteRow 1 B") {
                ASSERT_EQ(platform::LoadFileToList(log), (platform::Lines{"A - Done"}));
                c.change(log);
            }
        });
        f.Run({"A", "B", "C"});
        EXPECT_EQ(platform::LoadFileToList(log), c.result);
        EXPECT_EQ(platform::LoadFileToList(f.RunFolder() / "Moved.txt"), c.moved);
        for (const std::string& line : f.Driver.View().StatusLines())
            EXPECT_EQ(line.find("Cannot write"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace engine::testing
