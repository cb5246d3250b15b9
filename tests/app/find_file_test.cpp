/*
 * Tests TFindFile.Execute against a fixed tree rebuilt in a fresh temporary folder for every test.
 * The cases cover a wildcard filter, the default attributes, listing folders, breadth-first
 * recursion that does not enter a folder link, stopping through OnNewPath, reusing one finder
 * after a stop, and an empty or missing folder. Results are compared as ordered full path strings
 * built by P.
 */
#include "app/find_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class FindFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = temp_.path();
        // root: b.txt a.TXT c.dat .hidden z/ (z1.txt, zz/ (deep.txt)) a/ (a1.txt) link -> z
        Make("b.txt", "bb");
        Make("a.TXT", "a");
        Make("c.dat", "cccc");
        Make(".hidden", "");
        Make("z/z1.txt", "1");
        Make("z/zz/deep.txt", "12");
        Make("a/a1.txt", "123");
        // The link points at z, so if recursion followed links, z1.txt and deep.txt would appear
        // twice.
        fs::create_directory_symlink(root_ / "z", root_ / "link");
    }
    void Make(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        platform::SaveStringToFile(root_ / rel, text);
    }
    // P("") yields the root with a trailing slash, the form OnNewPath reports folders in.
    std::string P(const std::string& rel) const { return root_.string() + "/" + rel; }

    support::TempFolder temp_;
    fs::path root_;
};

TEST_F(FindFileTest, OneFolderSortedFilteredIgnoringCase) {
    app::TFindFile find;
    app::FindRequest request;
    request.Directory = root_.string();
    request.Filter = "*.txt";
    const app::FindResult r = find.Execute(request);
    // "*.txt" matches "a.TXT", so matching ignores case, and the sort puts it before "b.txt"; the
    // total size is 1 + 2 = 3 bytes.
    EXPECT_EQ(r.Files, (std::vector<std::string>{P("a.TXT"), P("b.txt")}));
    EXPECT_EQ(r.FileCount, 2);
    EXPECT_EQ(r.TotalSize, 3);

    request.Directory += "/";  // a trailing slash changes nothing
    EXPECT_EQ(find.Execute(request).Files, r.Files);
}

TEST_F(FindFileTest, DefaultAttributesListHiddenFilesButNoFolders) {
    app::FindRequest request;
    request.Directory = root_.string();
    const app::FindResult r = app::TFindFile().Execute(request);
    // With the default attributes ".hidden" is listed, while folders and the folder link are not.
    EXPECT_EQ(r.Files,
              (std::vector<std::string>{P(".hidden"), P("a.TXT"), P("b.txt"), P("c.dat")}));

    request.Attributes = app::ffDirectory;
    const app::FindResult folders = app::TFindFile().Execute(request);
    // Setting Attributes replaces the default: folders a, z and the link now appear, ".hidden"
    // drops out, and the link counts among the three folders.
    EXPECT_EQ(folders.Files, (std::vector<std::string>{P("a"), P("a.TXT"), P("b.txt"), P("c.dat"),
                                                       P("link"), P("z")}));
    EXPECT_EQ(folders.FolderCount, 3);
    EXPECT_EQ(folders.FileCount, 3);
}

TEST_F(FindFileTest, RecursionIsBreadthFirstAndDoesNotFollowLinks) {
    app::FindRequest request;
    request.Directory = root_.string();
    request.Filter = "*.txt";
    request.Recurse = true;
    std::vector<std::string> visited;
    request.OnNewPath = [&](const std::string& path) {
        visited.push_back(path);
        return true;
    };
    const app::FindResult r = app::TFindFile().Execute(request);
    // The root's matches come first, then a's, then z's, then zz's, and the link's contents never
    // appear.
    EXPECT_EQ(r.Files, (std::vector<std::string>{P("a.TXT"), P("b.txt"), P("a/a1.txt"),
                                                 P("z/z1.txt"), P("z/zz/deep.txt")}));
    EXPECT_EQ(visited, (std::vector<std::string>{P(""), P("a/"), P("z/"), P("z/zz/")}));
}

TEST_F(FindFileTest, StoppingEndsTheSearchAndTheNextSearchStartsAfresh) {
    app::TFindFile find;
    app::FindRequest stopped;
    stopped.Directory = root_.string();
    stopped.Recurse = true;
    stopped.Filter = "*.txt";
    // Returning false for "a/" ends the whole search, leaving only the root's matches.
    stopped.OnNewPath = [&](const std::string& path) { return path != P("a/"); };
    EXPECT_EQ(find.Execute(stopped).Files, (std::vector<std::string>{P("a.TXT"), P("b.txt")}));

    app::FindRequest next;
    next.Directory = root_.string() + "/z";
    next.Filter = "*.txt";
    // This request does not recurse, so zz/deep.txt is absent; nothing from the stopped search
    // carries over.
    EXPECT_EQ(find.Execute(next).Files, (std::vector<std::string>{P("z/z1.txt")}));
}

TEST_F(FindFileTest, EmptyOrMissingFolderGivesNothing) {
    app::FindRequest request;
    bool called = false;
    request.OnNewPath = [&](const std::string&) { return called = true; };
    // With Directory left empty, nothing is listed and OnNewPath is never called.
    EXPECT_TRUE(app::TFindFile().Execute(request).Files.empty());
    EXPECT_FALSE(called);
    request.Directory = P("missing");
    EXPECT_TRUE(app::TFindFile().Execute(request).Files.empty());
}

}  // namespace
