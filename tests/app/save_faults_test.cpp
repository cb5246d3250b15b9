// Every save path of the program under injected write failures: a failing write part-way,
// a full disk (a file-size limit in a child process) and a process killed in mid-save. The
// file saved before must survive whole, and the failure must reach the caller as an error.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/settings.h"
#include "engine/reports/html_reports.h"
#include "engine/resume/resume_writer.h"
#include "engine/run/headless_driver.h"
#include "engine/stats/stats_export.h"
#include "platform/files/atomic_file.h"
#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "product/catalogue.h"
#include "product/pad/pad_writer.h"
#include "product/product_session.h"
#include "sitedb/password_file.h"
#include "sitedb/site_database.h"
#include "sitedb/sitelist/columns.h"
#include "sitedb/sitelist/site_filter.h"
#include "sitedb/update/downloader.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Puts a save writer in place for one test and takes it away again.
struct ScopedWriter {
    explicit ScopedWriter(platform::WriteFunction write) {
        platform::SetSaveWriter(std::move(write));
    }
    ~ScopedWriter() { platform::SetSaveWriter(nullptr); }
};

// The file a write goes to, told apart by its inode (a rename keeps it).
ino_t InodeOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}
ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Writes through to the file until `budget` bytes of the file numbered `target` (0 for the
// first file the save writes) are written; then `onLimit` decides what happens.
class FaultyWriter {
  public:
    // `retried`: the save writes the file again after a failure; the fault holds for those
    // writes too, as a disk that stays full does.
    FaultyWriter(int target, std::size_t budget, std::function<ssize_t()> onLimit,
                 bool retried = false)
        : target_(target), budget_(budget), onLimit_(std::move(onLimit)), retried_(retried) {}

    ssize_t operator()(int fd, const void* data, std::size_t n) {
        const ino_t inode = InodeOf(fd);
        if (inode != lastInode_) {
            lastInode_ = inode;
            inodes.push_back(inode);
        }
        const int file = static_cast<int>(inodes.size()) - 1;
        if (retried_ ? file < target_ : file != target_)
            return ::write(fd, data, n);
        if (written_ >= budget_)
            return onLimit_();
        const std::size_t now = std::min(n, budget_ - written_);
        const ssize_t done = ::write(fd, data, now);
        if (done > 0)
            written_ += static_cast<std::size_t>(done);
        return done;
    }

    std::vector<ino_t> inodes;  // the files written, in order

  private:
    int target_;
    std::size_t budget_;
    std::size_t written_ = 0;
    std::function<ssize_t()> onLimit_;
    bool retried_;
    ino_t lastInode_ = 0;
};

ssize_t DiskFull() {
    errno = ENOSPC;
    return -1;
}

// A long value, so a save takes several writes.
std::string Big(const std::string& word) {
    std::string s;
    while (s.size() < 20000)
        s += word + " ";
    return s;
}

// One save path: `save` writes its files with the text in them; `file` is the one checked.
struct SavePath {
    const char* name;
    std::function<std::function<void(const std::string&)>(const fs::path& folder)> make;
    fs::path file;  // relative to the folder
    // What the user is told when a write fails or the disk is full.
    const char* failedWrite = "write failed";
    const char* fullDisk = "File too large";
    // Each save adds to the file, so no one "new" file exists to compare with.
    bool grows = false;
    // A failed write of the file is tried again within the same save.
    bool retried = false;
};

const fs::path kProduct = fs::path("Products") / "Acme Inc" / "Super Tool";

// A product session over the folder, which keeps the product open between its saves.
struct Session {
    explicit Session(const fs::path& folder)
        : session(folder / "Products", folder / "states.dat", accounts, sites, clock) {}

    struct NoSites : product::ISiteStatus {
        void ClearSites() override {}
        void ReadSiteStatus(const fs::path&) override {}
        void SaveSites(const fs::path&) override {}
        void RefreshSites() override {}
    };
    sitedb::SiteAccounts accounts;
    NoSites sites;
    support::FixedClock clock{46000.5};
    product::ProductSession session;

    void Save(const std::string& text) {
        if (!session.HasOpenProduct()) {
            const product::CompanyEntry company =
                product::CreateCompany(session.ProductsFolder(), "Acme Inc.");
            ASSERT_EQ(session.NewProduct(company, "Super Tool", "1.0").Message, "");
        }
        session.Editor.Program_Name = "Super Tool";
        session.Editor.Program_Version = "1.0";
        session.Editor.English.Desc2000 = {text};
        session.Editor.Program_Limitations = text;
        session.Editor.EULA = {text};
        session.Editor.Company_Name = text;
        session.Editor.Application_Info_URL = text;
        session.Editor.Company_WebSite_URL = text;
        const product::SaveResult result = session.Button23Click();
        ASSERT_EQ(result.Outcome, product::SaveOutcome::Saved) << result.Message;
    }
};

SavePath SessionPath(const char* name, fs::path file) {
    return {name,
            [](const fs::path& folder) {
                auto s = std::make_shared<Session>(folder);
                return [s](const std::string& text) { s->Save(text); };
            },
            std::move(file)};
}

// The update server in memory. It writes what it fetches as the FTP client does, past the
// save writer; only the program's own saves go through it.
class ServerInMemory : public sitedb::IUpdateSession {
  public:
    std::map<std::string, std::string> files;

    platform::net::FtpResult Connect(const std::string&) override { return {}; }
    platform::net::FtpResult Login() override {
        connected_ = true;
        return {};
    }
    platform::net::FtpResult Download(const std::string& remote, const fs::path& local,
                                      const platform::net::FtpProgress&, std::int64_t) override {
        const auto it = files.find(remote);
        if (it == files.end()) {
            platform::net::FtpResult r;
            r.kind = platform::net::FtpErrorKind::Transfer;
            r.error = "550 No such file";
            return r;
        }
        std::ofstream(local, std::ios::binary) << it->second;
        return {};
    }
    bool Connected() const override { return connected_; }
    void Quit() override { connected_ = false; }
    void Abort() override {}
    void SetCancelled(std::function<bool()>) override {}

  private:
    bool connected_ = false;
};

class QuietUpdateView : public sitedb::IUpdateView {
  public:
    void ShowUpdateStatus(const std::string&) override {}
    void ShowUpdateError(const std::string&) override {}
    void ShowUpdateCounters(int, int, const std::string&) override {}
    void ShowCurrentSiteProgress(int) override {}
    void ShowFastCatsProgress(int) override {}
    void ShowUpdateResults(const sitedb::UpdateLists&) override {}
    bool OfferNewVersion(const std::string&) override { return false; }
};

std::string ZipOf(const fs::path& scratch, const std::string& member, const std::string& bytes) {
    platform::zip::WriteArchive(scratch, {{member, bytes}});
    std::string zip = platform::LoadFileToString(scratch);
    fs::remove(scratch);
    return zip;
}

// The site database update: every save brings one site the local index lacks (named by the
// text's first word), so the index is written once, after that site's archive is in place.
SavePath SiteIndexPath() {
    return {"site database update local index",
            [](const fs::path& folder) {
                auto server = std::make_shared<ServerInMemory>();
                auto blocks = std::make_shared<std::string>();
                return [folder, server, blocks](const std::string& text) {
                    const std::string name = "Site " + text.substr(0, text.find(' '));
                    const std::string block = "<SITE>\r\n<SITENAME>" + name +
                                              "</SITENAME>\r\n<UPDATE>1</UPDATE>\r\n<NOTE>" + text +
                                              "</NOTE>\r\n</SITE>\r\n";
                    if (blocks->find("<SITENAME>" + name + "<") == std::string::npos)
                        *blocks += block;
                    const fs::path scratch = folder / "server.zip";
                    server->files["sites.dat"] = ZipOf(scratch, "sites.dat", *blocks + "end\r\n");
                    std::string remote = name;
                    for (char& c : remote)
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    server->files[remote + ".dat"] = ZipOf(scratch, "x.sub", "step");
                    server->files["fastcatsinfo.dat"] = "0";
                    QuietUpdateView view;
                    sitedb::UpdateConfig config{
                        folder, folder / "Temp00042", "1.32", {"", "0.0.0.0"}, "", true};
                    sitedb::TDownloader downloader(config, *server, view);
                    downloader.Execute();
                    // What the main window shows for an update that did not succeed.
                    if (!downloader.Outcome().UpdateSucceeded)
                        throw std::runtime_error("Site database update failed.");
                };
            },
            fs::path("Sites") / "sites.dat", "Site database update failed.",
            "Site database update failed.", true,
            // The update's close writes a changed index once more.
            true};
}

// A run that stops while step 3 runs: the step rows hold the text.
engine::ResumeStateInput ResumeInput(const fs::path& folder, const std::string& text) {
    engine::ResumeStateInput input;
    input.ProductFolder = folder;
    input.JobKind = 3;
    input.Step1.SiteRows = {{"10:00:01", "Alpha", text}};
    input.Step1.StepRows = {{"10:00:01", "Alpha", "Adding", text}};
    input.Step3.SiteRows = {{"10:05:00", "Beta", text}};
    input.Step3.StepRows = {{"10:05:00", "Beta", "Confirm", text}};
    input.WorkSites = {"Alpha", "Beta", "Gamma"};
    input.WorkPosition = 1;
    input.HttpErrors = {"Alpha", text};
    input.LastPages = {{"Alpha", "page1.html"}};
    return input;
}

std::vector<SavePath> SavePaths() {
    auto settings = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            app::SettingsStore store(folder);
            store.Values.SMTPServer = text;
            store.BlacklistedSites = {text, "Beta"};
            store.SaveINI();
        };
    };
    auto passwords = [](bool company) {
        return [company](const fs::path& folder) {
            return [folder, company](const std::string& text) {
                sitedb::SiteAccounts accounts;
                accounts.CommonLogin = text;
                accounts.Rows = {{"Alpha", text, "pw", "LOGIN", "01-01-2026", "NO"}};
                if (company)
                    sitedb::SaveCompanyPasswords(folder / "company-password.dat", accounts);
                else
                    sitedb::SaveProgramPasswords(folder / "password.dat", accounts);
            };
        };
    };
    auto siteStatus = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            sitedb::SiteDatabaseConfig config;
            config.AppFolder = folder;
            sitedb::SiteDatabase database(config);
            sitedb::SiteTable table(40);
            for (std::size_t i = 0; i < table.size(); ++i) {
                table[i].SiteName = "Site " + std::to_string(i);
                table[i].Category = text.substr(0, 400);
                table[i].Listed = "Yes";
            }
            database.SetTable(std::move(table));
            database.SaveSites(folder);
        };
    };
    auto productList = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            fs::create_directories(folder / "Acme");
            // Every save adds a name; the old list must survive a failed one.
            product::AddProductName(folder / "Acme", text.substr(0, 3000), true);
        };
    };
    auto resume = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            engine::SaveResumeState(ResumeInput(folder, text));
        };
    };
    auto statsExport = [](bool xml) {
        return [xml](const fs::path& folder) {
            return [folder, xml](const std::string& text) {
                const std::vector<engine::StatsRow> rows = {
                    {"Alpha", {"YES", "2.1", "2.1", text, "5", "4", "3"}},
                    {text, {"NO", "", "---", "---", "---", "---", "---"}}};
                // As the statistics window's export writes the file the dialog named.
                const std::string file = engine::StatsExportFileName(
                    (folder / "Super Tool_1.0_Stats_14-Mar-2026.").string(), xml);
                const engine::StatsSummary summary{1, 1, 1, 2};
                platform::SaveStringToFile(
                    file, xml ? engine::StatsXml("Super Tool", "1.0", summary, rows, 46095.5)
                              : engine::StatsHtml("Super Tool", "1.0", summary, rows, 46095.5));
            };
        };
    };
    auto columns = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            sitedb::ColumnTable table = sitedb::DefaultColumns();
            table[0].Name = text;
            sitedb::SaveColumns(folder, table);
        };
    };
    auto filter = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            sitedb::FilterR f;
            f.Language = text;
            f.ShowShareware = true;
            sitedb::SavefILTER(folder, f);
        };
    };
    // An account a run got from a site, stored with the rest as it comes.
    auto runAccount = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            sitedb::SiteAccounts accounts;
            for (int i = 0; i < 100; ++i)
                accounts.Rows.push_back({"Site " + std::to_string(i), text.substr(0, 200), "pw",
                                         "LOGIN", "01-01-2026", "NO"});
            engine::RecordingRunView view(&accounts, folder / "password.dat");
            view.StoreSiteAccount("Site 7", text.substr(0, 40), "secret");
        };
    };
    auto report = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            engine::SaveReport(folder / "Super Tool report.html",
                               {"<html>", "<body>", "<p>" + text + "</p>", "</body>", "</html>"});
        };
    };
    // The PAD export's write, as "Create PAD" makes it.
    auto padExport = [](const fs::path& folder) {
        return [folder](const std::string& text) {
            product::ProductValues values;
            values.Program_Name = "Super Tool";
            values.EULA = text;
            platform::WriteFileAtomic(folder / "Super Tool.xml", product::pad::WritePad(values));
        };
    };
    return {
        {"settings Prefs.ini", settings, "Prefs.ini"},
        {"settings blacklist.ini", settings, "blacklist.ini"},
        {"product passwords", passwords(false), "password.dat"},
        {"company passwords", passwords(true), "company-password.dat"},
        {"site status", siteStatus, "sites.dat"},
        {"product list", productList, fs::path("Acme") / "products.dat", "write failed",
         "File too large", true},
        SessionPath("product file", kProduct / "product.dat"),
        SessionPath("description file", kProduct / "description.dat"),
        SessionPath("urls file", kProduct / "urls.dat"),
        SessionPath("company file", fs::path("Products") / "Acme Inc" / "Company.dat"),
        {"resume rows log.dat", resume, fs::path("Resume") / "log.dat"},
        {"resume step 1 rows resume2.dat", resume, fs::path("Resume") / "resume2.dat"},
        {"stats export XML", statsExport(true), "Super Tool_1.0_Stats_14-Mar-2026.xml"},
        {"stats export HTML", statsExport(false), "Super Tool_1.0_Stats_14-Mar-2026.html"},
        {"HTML report", report, "Super Tool report.html"},
        {"PAD export", padExport, "Super Tool.xml"},
        {"site list columns.ini", columns, "columns.ini"},
        {"site filter filter.ini", filter, "filter.ini"},
        {"account stored by a run", runAccount, "password.dat"},
        SiteIndexPath(),
    };
}

// Leftover temporary files of the atomic writer in the file's folder.
int TempFiles(const fs::path& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp")
            ++n;
    return n;
}

class SaveFaults : public ::testing::TestWithParam<SavePath> {
  protected:
    support::TempFolder temp;
    fs::path folder = temp.path();
    std::function<void(const std::string&)> save;
    fs::path file;
    std::string oldBytes;
    int fileIndex = -1;

    void SetUp() override {
        save = GetParam().make(folder);
        file = folder / GetParam().file;
        save(Big("old"));
        oldBytes = platform::LoadFileToString(file);
        ASSERT_FALSE(oldBytes.empty());
        // Which of the files the save writes is the one checked: a dry run tells.
        FaultyWriter counter(-1, 0, DiskFull);
        {
            ScopedWriter scoped(std::ref(counter));
            save(Big("mid"));
        }
        for (std::size_t i = 0; i < counter.inodes.size(); ++i)
            if (counter.inodes[i] == InodeOf(file))
                fileIndex = static_cast<int>(i);
        ASSERT_GE(fileIndex, 0) << "the save did not go through the save writer";
        save(Big("old"));
        oldBytes = platform::LoadFileToString(file);
    }
};

TEST_P(SaveFaults, FailedWriteKeepsTheOldFileAndReportsIt) {
    for (const std::size_t after :
         {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{9000}}) {
        FaultyWriter writer(fileIndex, after, DiskFull, GetParam().retried);
        ScopedWriter scoped(std::ref(writer));
        try {
            save(Big("new"));
            ADD_FAILURE() << "no error after " << after << " bytes";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(GetParam().failedWrite), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(platform::LoadFileToString(file), oldBytes) << "after " << after;
        EXPECT_EQ(TempFiles(file.parent_path()), 0);
    }
}

// Runs the save in a child process and returns its wait status.
int InChild(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST_P(SaveFaults, FullDiskKeepsTheOldFileAndReportsIt) {
    const int status = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            save(Big("new"));
        } catch (const std::exception& e) {
            ::_exit(std::string(e.what()).find(GetParam().fullDisk) != std::string::npos ? 3 : 4);
        }
        ::_exit(5);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "3: reported, 4: other error, 5: none";
    EXPECT_EQ(platform::LoadFileToString(file), oldBytes);
    EXPECT_EQ(TempFiles(file.parent_path()), 0);
}

TEST_P(SaveFaults, KilledInMidSaveLeavesTheOldOrTheNewFile) {
    // The new file is what one whole save over the old one writes. A file that grows with
    // every save gets it from a save in a child, and the old file is put back after each try.
    const bool grows = GetParam().grows;
    const auto wholeSaveInChild = [&] {
        const int status = InChild([&] { save(Big("new")); });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return platform::LoadFileToString(file);
    };
    const auto backToOld = [&] {
        if (grows)
            platform::SaveStringToFile(file, oldBytes);
        else
            save(Big("old"));
        ASSERT_EQ(platform::LoadFileToString(file), oldBytes);
    };
    std::string newBytes;
    if (grows) {
        newBytes = wholeSaveInChild();
    } else {
        save(Big("new"));
        newBytes = platform::LoadFileToString(file);
    }
    ASSERT_NE(newBytes, oldBytes);
    backToOld();
    for (const std::size_t after : {std::size_t{0}, std::size_t{4096}, newBytes.size() - 1}) {
        const int status = InChild([&] {
            FaultyWriter writer(fileIndex, after, [] {
                ::kill(::getpid(), SIGKILL);
                return ssize_t{-1};
            });
            ScopedWriter scoped(std::ref(writer));
            save(Big("new"));
        });
        // A save with nothing new to write (the list names the product already) just ends.
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << after;
        const std::string now = platform::LoadFileToString(file);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "a mix after " << after << " bytes";
        // The killed writer's temporary file may stay; the next save still works.
        if (grows) {
            backToOld();
            EXPECT_EQ(wholeSaveInChild(), newBytes) << after;
        }
        backToOld();
    }
}

INSTANTIATE_TEST_SUITE_P(EverySavePath, SaveFaults, ::testing::ValuesIn(SavePaths()),
                         [](const ::testing::TestParamInfo<SavePath>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
