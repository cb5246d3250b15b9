// A reply page the local disk cannot take is the program's failure, not the site's: it is no
// empty reply, the form is not sent again, and the run ends saying what the disk said.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/resume/resume_reader.h"
#include "platform/files/tag_line_file.h"
#include "platform/files/working_file.h"
#include "run_fixture.h"

namespace engine::testing {
namespace {

// Every write to a file whose name ends with `name` fails as on a full disk.
struct FullDiskFor {
    explicit FullDiskFor(std::string name) {
        platform::SetWorkingFileWriter([name](int fd, const void* data, std::size_t n) -> ssize_t {
            char target[4096] = {0};
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t len = ::readlink(link.c_str(), target, sizeof target - 1);
            if (len > 0 && std::string(target, static_cast<std::size_t>(len)).ends_with(name)) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, n);
        });
    }
    ~FullDiskFor() { platform::SetWorkingFileWriter(nullptr); }
};

TEST(LocalDisk, AReplyPageTheDiskCannotTakeEndsTheRunWithoutSendingAgain) {
    struct Case {
        const char* page;  // the reply page the disk refuses
        int forms;         // requests of the form page
        int posts;         // posts of the form
        // The site got its form: it ends failed with the disk's reason. Else it got none of
        // its data and is run again by a resume.
        bool ended;
    };
    const Case cases[] = {
        {"A.htm1", 1, 0, false},  // the form page, streamed as it arrives
        {"A.htm2", 1, 1, true},   // the posted form's reply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        RunFixture f;
        f.AddFormSite("A");
        f.AddFormSite("B");
        {
            FullDiskFor full(c.page);
            f.Run({"A", "B"});
        }
        EXPECT_EQ(f.RequestsFor("/A/form"), c.forms);
        EXPECT_EQ(f.RequestsFor("/A/submit"), c.posts) << "the form is not sent again";
        EXPECT_EQ(f.RequestsFor("/B/form"), 0) << "the run ends";
        EXPECT_EQ(f.Driver.View().Count("RemoveTopRows"), 0) << "no retry";
        for (const std::string& line : f.Driver.View().StatusLines())
            EXPECT_EQ(line.find("unreachable"), std::string::npos) << line;
        EXPECT_EQ(f.Driver.View().Count("GoToNextStep"), 0);

        ASSERT_EQ(f.Driver.View().ErrorBoxes().size(), 1u);
        const std::string error = f.Driver.View().ErrorBoxes()[0];
        EXPECT_EQ(error.rfind(kRunEndedByError, 0), 0u) << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_NE(error.find((f.RunFolder() / c.page).string()), std::string::npos) << error;
        EXPECT_EQ(f.Driver.View().StatusLines().back(), error);
        EXPECT_FALSE(f.Driver.State().SubmissionRunning.load());

        const std::optional<ResumeInfo> info = ReadResumeInfo(ResumeFolderOf(f.ProductFolder));
        ASSERT_TRUE(info);
        if (c.ended) {
            // The site failed with the disk's reason, and the resume keeps the site not
            // reached.
            EXPECT_EQ(f.SiteWord("A"), "Error");
            EXPECT_EQ(f.Site("A").MustBeChecked, "YES");
            const std::vector<std::string>& errors = f.Driver.State().HttpErrors;
            ASSERT_EQ(errors.size(), 2u);
            EXPECT_EQ(errors[0], "A");
            EXPECT_NE(errors[1].find("No space left on device"), std::string::npos) << errors[1];
            EXPECT_EQ(info->Sites, (std::vector<std::string>{"B"}));
        } else {
            EXPECT_TRUE(f.Driver.State().HttpErrors.empty());
            EXPECT_EQ(info->Sites, (std::vector<std::string>{"A", "B"}));
        }
    }
}

}  // namespace
}  // namespace engine::testing
