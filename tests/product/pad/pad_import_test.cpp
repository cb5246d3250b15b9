/*
 * Drives ImportPad and ImportPadCompanies against a session fixture whose scripted view records
 * every dialog. An import reads the PAD file, looks up its company and program names, asks before
 * overwriting a stored product, saves, and reloads the editor from the saved files. A refused or
 * declined file must leave the product folders byte for byte as they were, which the tests compare
 * with Snapshot. Several tests place name lines in unusual spots to show that the name asked about
 * is the name saved.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>

#include "platform/files/tag_line_file.h"
#include "product/catalogue.h"
#include "product/pad/pad_import.h"
#include "product/pad/pad_reader.h"
#include "product/pad/pad_text.h"
#include "product/product_files.h"
#include "product/product_fixture.h"

namespace product::pad {
namespace {

namespace fs = std::filesystem;

// PAD fixture files, under the folder given by the TARVOLEN_TEST_DATA build definition.
const fs::path kData = fs::path(TARVOLEN_TEST_DATA) / "pad";

// Records each message with its kind as a prefix, so a test can compare the exact order and kinds
// of dialogs. YesNo takes queued answers in order.
struct ScriptedView : IPadImportView {
    std::vector<std::string> shown;
    std::deque<bool> answers;
    void Error(const std::string& text) override { shown.push_back("error: " + text); }
    void Information(const std::string& text) override { shown.push_back("info: " + text); }
    void ShowStatus(const std::string& text) override { shown.push_back("status: " + text); }
    bool YesNo(const std::string& text) override {
        shown.push_back("yes/no: " + text);
        // An empty queue answers no, so an unplanned question declines instead of overwriting.
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
};

// Every file under a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Maps each file's path, relative to folder, to its bytes. A missing folder gives an empty
    // map, and the error_code overload keeps exists from throwing.
    std::map<std::string, std::string> files;
    std::error_code error;
    if (!fs::exists(folder, error))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] =
                platform::LoadFileToString(entry.path());
    }
    return files;
}

// Copy puts a fixture in the temp "in" folder, so the import records that path and the shared
// fixture file is never written.
struct Import : testing::SessionFixture {
    ScriptedView view;
    PadImportResult Run(const fs::path& file) { return ImportPad(session, file, view, 2026); }
    fs::path Copy(const char* fixture) {
        const fs::path to = temp.path() / "in" / fixture;
        support::WriteFile(to, platform::LoadFileToString(kData / fixture));
        return to;
    }
};

// The submission.tmp beside the PAD file is read as login lines. Its third line becomes the common
// login, and both login slots are marked changed.
TEST(ImportPad, NewCompanyAndProduct) {
    Import t;
    const fs::path file = t.Copy("sample_lf.xml");
    support::WriteFile(file.parent_path() / "submission.tmp", "l1\r\nf7\r\nypgxiw\r\nveclio");
    const PadImportResult result = t.Run(file);

    ASSERT_EQ(result.Outcome, PadImportOutcome::Imported);
    EXPECT_TRUE(result.NewProduct);
    ASSERT_TRUE(result.Company);
    // A company name with non-ASCII UTF-8 characters must pass through import, listing and reload
    // unchanged.
    const std::string company = "Smith & Sons \xE2\x80\x93 Caf\xC3\xA9";
    EXPECT_EQ(result.Company->Name, company);
    EXPECT_EQ(result.Product, "Tiny Tool");
    // Exactly two dialogs: the imported status, then a notice naming Char_Desc_80 as holding angle
    // brackets.
    EXPECT_EQ(t.view.shown,
              (std::vector<std::string>{"status: " + std::string(kPadImported),
                                        "info: " + AngleBracketsNotice({"Char_Desc_80"})}));

    const std::vector<CompanyEntry> companies = ListCompanies(t.products);
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].Name, company);
    const std::vector<ProductEntry> products = ListProducts(t.products / companies[0].Folder);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].Version, "1.2");

    // The editor holds the product as read back from its files.
    const ProductRecord& e = t.session.Editor;
    EXPECT_EQ(e.Program_Name, "Tiny Tool");
    EXPECT_EQ(e.Company_Name, company);
    EXPECT_EQ(e.Upload_PAD_Location, file.string());
    EXPECT_EQ(e.Program_Release_Month, "March");
    ASSERT_EQ(e.DescriptionTabs.size(), 2u);
    EXPECT_EQ(e.DescriptionTabs[1].Language, "Chinese Simplified");
    // PadImported stays set after the import, while PadImportSaving is back to false; the flag
    // itself is not written into the product file.
    EXPECT_TRUE(t.session.PadImported);
    EXPECT_FALSE(t.session.PadImportSaving);
    EXPECT_EQ(t.session.LoginsChanged, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(t.session.Accounts().CommonLogin, "logger");
    const std::string productFile =
        t.Read(fs::path(companies[0].Folder) / "Tiny Tool" / kProductFile);
    EXPECT_EQ(productFile.find("PAD_Imported"), std::string::npos);
}

// A stored product with the same names brings up the overwrite question with both versions.
// Answering no changes no file, keeps the open product's registration code and leaves the session
// marked modified. Answering yes saves version 2.0 while keeping the fast category file, making no
// site save call and keeping the registration code the PAD file lacks.
TEST(ImportPad, ExistingProductAsksBeforeOverwriting) {
    Import t;
    const CompanyEntry company = CreateCompany(t.products, "Upper Inc");
    ASSERT_EQ(t.session.NewProduct(company, "shout", "1.0").Check, NameCheck::Ok);
    t.session.Editor.Registration_Code = "KEEP-ME";
    t.session.SelectedFastCategory = "Games";
    ASSERT_EQ(t.session.Button23Click().Outcome, SaveOutcome::Saved);
    const fs::path file = t.Copy("upper.xml");
    const auto before = Snapshot(t.products);

    t.view.answers = {false};
    PadImportResult result = t.Run(file);
    EXPECT_EQ(result.Outcome, PadImportOutcome::NotSaved);
    EXPECT_EQ(t.view.shown,
              (std::vector<std::string>{"yes/no: " + OverwriteQuestion("1.0", "2.0")}));
    EXPECT_EQ(Snapshot(t.products), before);
    EXPECT_EQ(t.session.Editor.Program_Name, "Shout");
    EXPECT_EQ(t.session.Editor.Registration_Code, "KEEP-ME");
    EXPECT_TRUE(t.session.ProductModified);

    // Only the site calls of the second import are checked. rfind(prefix, 0) tests whether a call
    // starts with "save".
    t.sites.calls.clear();
    t.view.shown.clear();
    t.view.answers = {true};
    result = t.Run(file);
    EXPECT_EQ(result.Outcome, PadImportOutcome::Imported);
    EXPECT_FALSE(result.NewProduct);
    EXPECT_EQ(t.view.shown.back(), "status: " + std::string(kPadImported));
    const std::vector<ProductEntry> products = ListProducts(t.products / company.Folder);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].Name, "Shout");
    EXPECT_EQ(products[0].Version, "2.0");
    // Fast category and site states stay as they were; the codes a PAD file lacks are kept.
    EXPECT_EQ(t.Read(fs::path(company.Folder) / "Shout" / kFastCatFile),
              before.at(fs::path(company.Folder) / "shout" / kFastCatFile));
    for (const std::string& call : t.sites.calls)
        EXPECT_NE(call.rfind("save", 0), 0u) << call;
    EXPECT_NE(t.Read(fs::path(company.Folder) / "Shout" / kRegKeyFile).find("KEEP-ME"),
              std::string::npos);
    EXPECT_FALSE(t.session.PadImportSaving);
}

// A file written when a language could bear the name of a PAD element: its section holds the
// element's tag, but the names are read from their own sections, so the stored product is
// still found, the question asked and its other data kept.
TEST(ImportPad, ALanguageNamedLikeANameElementFindsTheStoredProduct) {
    // Each name inserts an empty section with that tag right after the English description (10 is
    // the length of "</ENGLISH>"). The result must behave like the untouched file: same names,
    // same question, same kept code.
    for (const char* element : {"Program_Name", "Company_Name", "PROGRAM_INFO", "Company_Info"}) {
        SCOPED_TRACE(element);
        Import t;
        const CompanyEntry company = CreateCompany(t.products, "Upper Inc");
        ASSERT_EQ(t.session.NewProduct(company, "Shout", "1.0").Check, NameCheck::Ok);
        t.session.Editor.Registration_Code = "KEEP-ME";
        ASSERT_EQ(t.session.Button23Click().Outcome, SaveOutcome::Saved);
        std::string text = platform::LoadFileToString(kData / "upper.xml");
        const std::string section = std::string("\r\n<") + element +
                                    ">\r\n        <Keywords></Keywords>\r\n"
                                    "        <Char_Desc_45></Char_Desc_45>\r\n</" +
                                    element + ">\r\n";
        text.insert(text.find("</ENGLISH>") + 10, section);
        const fs::path file = t.temp.path() / "in" / "named.xml";
        support::WriteFile(file, text);
        // ScanPadNames is the name lookup made before the question, so it must skip the inserted
        // section.
        EXPECT_EQ(ScanPadNames(SplitPadLines(text)).Program_Name, "Shout");
        EXPECT_EQ(ScanPadNames(SplitPadLines(text)).Company_Name, "Upper Inc");
        const auto before = Snapshot(t.products);

        t.view.answers = {false};
        EXPECT_EQ(t.Run(file).Outcome, PadImportOutcome::NotSaved);
        EXPECT_EQ(t.view.shown,
                  (std::vector<std::string>{"yes/no: " + OverwriteQuestion("1.0", "2.0")}));
        EXPECT_EQ(Snapshot(t.products), before);

        t.view.answers = {true};
        EXPECT_EQ(t.Run(file).Outcome, PadImportOutcome::Imported);
        const std::vector<ProductEntry> products = ListProducts(t.products / company.Folder);
        ASSERT_EQ(products.size(), 1u);
        EXPECT_EQ(products[0].Version, "2.0");
        EXPECT_NE(t.Read(fs::path(company.Folder) / "Shout" / kRegKeyFile).find("KEEP-ME"),
                  std::string::npos);
    }
}

// Files whose name lines lie where the main pass does not read them as names (inside the
// descriptions, inside a block element): the name looked up before the question is the one
// that is saved, so a stored product is never saved over without the question and the
// question is never asked for a product that is not saved.
TEST(ImportPad, TheNameAskedAboutIsTheNameSaved) {
    // Each body is wrapped in the XML_DIZ_INFO root. Saved is the program name ReadPad stores, and
    // ScanPadNames must return that same name so the overwrite question matches what is written.
    const std::string company = "<Company_Info>\r\n<Company_Name>Upper Inc</Company_Name>\r\n"
                                "</Company_Info>\r\n";
    const std::string rest = "<Program_Version>2.0</Program_Version>\r\n"
                             "<Primary_Download_URL>http://a.example/s.zip</Primary_Download_URL>\r\n";
    const struct {
        std::string Body;
        const char* Saved;
    } cases[] = {
        // No "Program_Info" section: a name line inside a description section.
        {company + "<Program_Name>Shout</Program_Name>\r\n" + rest +
             "<Program_Descriptions>\r\n<English>\r\n<Program_Name>Fresh</Program_Name>\r\n"
             "</English>\r\n</Program_Descriptions>",
         "Shout"},
        // ... or inside a block element's lines.
        {company + "<Program_Name>Shout</Program_Name>\r\n" + rest +
             "<EULA>\r\nTerms\r\n<Program_Name>Fresh</Program_Name>\r\n</EULA>",
         "Shout"},
        {company + "<Program_Name>Shout</Program_Name>\r\n" + rest +
             "<Program_Descriptions>\r\n<German>\r\n<Char_Desc_2000>\r\neins\r\n"
             "<Program_Name>Fresh</Program_Name>\r\n</Char_Desc_2000>\r\n</German>\r\n"
             "</Program_Descriptions>",
         "Shout"},
        // The stored name inside a block of the product's own section names nothing.
        {company + "<Program_Info>\r\n<Program_Name>Fresh</Program_Name>\r\n" + rest +
             "<Distribution_Permissions>\r\nFree\r\n<Program_Name>Shout</Program_Name>\r\n"
             "</Distribution_Permissions>\r\n</Program_Info>",
         "Fresh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<XML_DIZ_INFO>\r\n" +
                                 c.Body + "\r\n</XML_DIZ_INFO>\r\n";
        const platform::Lines lines = SplitPadLines(text);
        ProductRecord read;
        ReadPad(lines, read, 2026);
        EXPECT_EQ(read.Program_Name, c.Saved);
        EXPECT_EQ(ScanPadNames(lines).Program_Name, c.Saved);
        EXPECT_EQ(ScanPadNames(lines).Company_Name, "Upper Inc");

        Import t;
        const CompanyEntry stored = CreateCompany(t.products, "Upper Inc");
        ASSERT_EQ(t.session.NewProduct(stored, "Shout", "1.0").Check, NameCheck::Ok);
        t.session.Editor.Registration_Code = "KEEP-ME";
        ASSERT_EQ(t.session.Button23Click().Outcome, SaveOutcome::Saved);
        const fs::path file = t.temp.path() / "in" / "names.xml";
        support::WriteFile(file, text);
        const auto before = Snapshot(t.products / stored.Folder / "Shout");

        t.view.answers = {true};
        ASSERT_EQ(t.Run(file).Outcome, PadImportOutcome::Imported);
        const std::vector<ProductEntry> products = ListProducts(t.products / stored.Folder);
        // When the saved name is the stored Shout, the first dialog must be the overwrite question
        // and the stored code must survive. When it is Fresh, no question comes, a second product
        // appears and Shout's files stay untouched.
        const bool overwrite = std::string(c.Saved) == "Shout";
        EXPECT_EQ(t.view.shown.front() == "yes/no: " + OverwriteQuestion("1.0", "2.0"), overwrite);
        if (overwrite) {
            ASSERT_EQ(products.size(), 1u);
            EXPECT_EQ(products[0].Version, "2.0");
            EXPECT_NE(t.Read(fs::path(stored.Folder) / "Shout" / kRegKeyFile).find("KEEP-ME"),
                      std::string::npos);
        } else {
            ASSERT_EQ(products.size(), 2u);
            EXPECT_EQ(Snapshot(t.products / stored.Folder / "Shout"), before);
            EXPECT_TRUE(fs::exists(t.products / stored.Folder / c.Saved / kProductFile));
        }
    }
}

TEST(ImportPad, RefusedFilesChangeNothing) {
    Import t;
    CreateCompany(t.products, "Nameless Ltd");
    t.session.Editor.Program_Name = "Open product";
    support::WriteFile(t.temp.path() / "junk.xml", "<html>not a pad file</html>");
    // The 5 is the length of "Shout", so its first occurrence becomes "Sh&lt;out".
    support::WriteFile(t.temp.path() / "marks.xml",
                       platform::LoadFileToString(kData / "upper.xml")
                           .replace(platform::LoadFileToString(kData / "upper.xml").find("Shout"),
                                    5, "Sh&lt;out"));
    fs::create_directories(t.temp.path() / "folder.xml");
    const auto before = Snapshot(t.products);
    const std::pair<fs::path, std::string> cases[] = {
        {kData / "no_name.xml", "error: " + std::string(kNotPadFile)},
        {t.temp.path() / "junk.xml", "error: " + std::string(kNotPadFile)},
        {t.temp.path() / "folder.xml", "error: " + std::string(kNotPadFile)},
        {t.temp.path() / "marks.xml", "error: " + std::string(kNameWithTagMarks)},
    };
    for (const auto& [file, message] : cases) {
        t.view.shown.clear();
        EXPECT_EQ(t.Run(file).Outcome, PadImportOutcome::Refused) << file;
        EXPECT_EQ(t.view.shown, (std::vector<std::string>{message})) << file;
    }
    EXPECT_EQ(t.Run(t.temp.path() / "missing.xml").Outcome, PadImportOutcome::Nothing);
    EXPECT_EQ(Snapshot(t.products), before);
    EXPECT_EQ(t.session.Editor.Program_Name, "Open product");
}

// Each Company_Name in the file is considered in file order: Upper Inc from the fixture, then New
// & Co with its entity decoded and trailing blanks trimmed. Old Co already exists, so it is
// reported once and not created. A missing file creates nothing and shows nothing.
TEST(ImportPadCompanies, CreatesTheCompaniesNotListed) {
    Import t;
    CreateCompany(t.products, "Old Co");
    support::WriteFile(t.temp.path() / "two.xml",
                       platform::LoadFileToString(kData / "upper.xml") +
                           "<Company_Name>Old Co</Company_Name>\r\n"
                           "<Company_Name>New &amp; Co  </Company_Name>\r\n");
    const std::vector<CompanyEntry> created =
        ImportPadCompanies(t.session, t.temp.path() / "two.xml", t.view);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].Name, "Upper Inc");
    EXPECT_EQ(created[1].Name, "New & Co");
    EXPECT_EQ(t.view.shown, (std::vector<std::string>{"info: " + std::string(kCompanyExists)}));
    EXPECT_EQ(ListCompanies(t.products).size(), 3u);

    t.view.shown.clear();
    EXPECT_TRUE(ImportPadCompanies(t.session, kData / "missing.xml", t.view).empty());
    EXPECT_TRUE(t.view.shown.empty());
}

}  // namespace
}  // namespace product::pad
