#include "engine/resume/run_journal.h"

#include <gtest/gtest.h>

#include "platform/files/file_helpers.h"
#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A journal is read from its base on, as far as its records are whole: a crash may cut the
// last one off, and what came before it still counts.
TEST(RunJournal, ReadsWholeRecordsFromItsBaseOn) {
    support::TempFolder home;
    const fs::path folder = home.path();
    {
        RunJournal journal;
        journal.Begin(folder, {"sites.dat", "1", "A"});
        journal.Append({kJournalSend, {"A", "10:00:00", "Sub\r\nmitting"}}, true);
        journal.Append({kJournalRequeue, {"A"}}, false);
        EXPECT_EQ(journal.Flushes(), 2);
    }
    auto records = ReadJournal(folder);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0].Kind, kJournalBase);
    EXPECT_EQ((*records)[0].Lines, (platform::Lines{"sites.dat", "1", "A"}));
    EXPECT_EQ((*records)[1].Lines, (platform::Lines{"A", "10:00:00", "Sub  mitting"}))
        << "a line break stays inside its line";

    const fs::path file = folder / kJournalName;
    const std::string whole = platform::LoadFileToString(file);
    const std::string base = JournalRecordText({kJournalBase, {"sites.dat", "1", "A"}});
    struct Case {
        std::string text;
        std::size_t records;  // 0: not read
    };
    const Case cases[] = {
        {whole.substr(0, whole.size() - 3), 2},  // the last record lost its end line
        {whole.substr(0, base.size() + 5), 1},   // cut inside the second record
        {whole.substr(0, base.size() - 4), 0},   // no whole base
        {JournalRecordText({kJournalEnd, {"A"}}) + base, 0},  // no base first
        {base + "Send 9\r\nA\r\n.\r\n", 1},                   // a count the lines lack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::SaveStringToFile(file, c.text);
        records = ReadJournal(folder);
        EXPECT_EQ(records ? records->size() : 0u, c.records);
    }
    DropJournal(folder);
    EXPECT_FALSE(ReadJournal(folder));
}

}  // namespace
}  // namespace engine
