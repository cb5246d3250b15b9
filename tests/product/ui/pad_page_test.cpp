// The PAD buttons of the "Product" page and the "PAD File Generation" prompt, driven through
// real widgets. With TARVOLEN_UI_GRABS set to a folder, the prompt is saved there as PNGs.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <deque>
#include <optional>

#include "platform/files/tag_line_file.h"
#include "product/catalogue_texts.h"
#include "product/description_languages.h"
#include "product/pad/pad_import.h"
#include "product/pad/pad_writer.h"
#include "product/product_files.h"
#include "product/product_fixture.h"
#include "product/ui/dialogs/ask.h"
#include "product/ui/dialogs/pad_files.h"
#include "product/ui/dialogs/pad_generation_form.h"
#include "product/ui/dialogs/product_dialogs.h"
#include "product/ui/editor/product_editor.h"
#include "product/ui/editor/product_page.h"
#include "product/ui/test_app.h"
#include "support/xml/xml_check.h"

namespace product::ui {
namespace {

namespace fs = std::filesystem;

// TARVOLEN_TEST_DATA comes from the build; the PAD samples are in its "pad" folder.
const fs::path kData = fs::path(TARVOLEN_TEST_DATA) / "pad";

// Keeps every message with a prefix naming its kind, so tests can compare the exact sequence of
// what was shown.
struct Ask : IAsk {
    std::vector<std::string> shown;
    std::deque<bool> answers;
    void Information(const std::string& text) override { shown.push_back("info: " + text); }
    void Error(const std::string& text) override { shown.push_back("error: " + text); }
    bool YesNo(const std::string& text) override { return Answer("yes/no: " + text); }
    bool OkCancel(const std::string& text) override { return Answer("ok/cancel: " + text); }
    // Answers are used up in order, and an empty queue answers false: with answers {true}, the
    // first question gets Yes and any later one No.
    bool Answer(const std::string& text) {
        shown.push_back(text);
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
};

// Asks for no company or product; "Add Language" gets the next name, none is Cancel.
struct NoDialogs : IProductDialogs {
    std::deque<std::string> languages;
    bool CompanyName(std::string&) override { return false; }
    bool ProductNameAndVersion(std::string&, std::string&) override { return false; }
    bool LanguageName(std::string& language) override {
        if (languages.empty())
            return false;
        language = languages.front();
        languages.pop_front();
        return true;
    }
};

// Each picker answers with the next path; an empty one is Cancel. What it was shown is kept.
struct Files : IPadFiles {
    // An empty path in the queue stands for Cancel and is used up like any other reply; an
    // exhausted queue also cancels.
    std::deque<fs::path> replies;
    std::vector<std::string> asked;
    std::optional<fs::path> Next() {
        if (replies.empty() || replies.front().empty()) {
            if (!replies.empty())
                replies.pop_front();
            return std::nullopt;
        }
        fs::path reply = replies.front();
        replies.pop_front();
        return reply;
    }
    // Each call records the folder it was opened in, or the full suggested save path, before the
    // reply is taken.
    std::optional<fs::path> OpenPadFile(const fs::path& folder) override {
        asked.push_back("open in " + folder.string());
        return Next();
    }
    std::optional<fs::path> SavePadFile(const fs::path& folder, const std::string& name) override {
        asked.push_back("save " + (folder / name).string());
        return Next();
    }
};

struct Host : IProductHost {
    std::vector<std::string> status;
    // Starts at "/start" so a test can tell whether an import remembered its own folder.
    std::string xmlDir = "/start";
    void ShowStatus(const std::string& text) override { status.push_back(text); }
    std::string XmlDir() override { return xmlDir; }
    void RememberXmlDir(const std::string& folder) override { xmlDir = folder; }
};

// As the first base it is built before SessionFixture and every member, so the application exists
// before any widget.
struct AppFirst {
    AppFirst() { product::ui::TestApp(); }
};

struct Page : AppFirst, testing::SessionFixture {
    Ask ask;
    NoDialogs dialogs;
    Host host;
    Files files;
    // Declared before page, which keeps a reference to it, so the editor exists when the page is
    // built.
    TProductInformation editor{session, ask, dialogs};
    TProductPage page{session, editor, ask, dialogs, host};

    Page() {
        // The file pickers must be set before the page is shown.
        page.SetPadFiles(files);
        page.TabSheet1Show();
    }
    // A missing button fails the test and returns from Click without clicking anything.
    void Click(const char* button) {
        QPushButton* b = page.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Column 0 of the first selected row, or an empty string when nothing is selected.
    std::string Selected(QTreeWidget* list) const {
        const auto items = list->selectedItems();
        return items.isEmpty() ? std::string() : items.first()->text(0).toStdString();
    }
    // "?" stands for a missing field, so the comparison fails and shows that value.
    std::string Field(const char* name) {
        auto* edit = editor.findChild<QLineEdit*>(name);
        return edit ? edit->text().toStdString() : "?";
    }
};

// Why a written file is not well-formed XML; empty when it is.
// An export as expat and Qt's reader read it: empty when both read it whole and it says UTF-8.
std::string XmlError(const fs::path& file) {
    // The shared checker's message is returned first; Qt's reader only runs when that checker
    // reports nothing.
    if (const std::string error = support::XmlError(platform::LoadFileToString(file));
        !error.empty())
        return error;
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return "cannot open";
    QXmlStreamReader xml(&in);
    QString encoding;
    // The encoding is taken from the StartDocument token; a file with no declared encoding leaves
    // it empty and returns "declared " with nothing after it.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartDocument)
            encoding = xml.documentEncoding().toString();
    }
    if (xml.hasError())
        return xml.errorString().toStdString() + " at line " + std::to_string(xml.lineNumber());
    return encoding == "UTF-8" ? "" : "declared " + encoding.toStdString();
}

TEST(ProductPagePad, ImportPadFillsTheListsAndTheEditor) {
    Page t;
    // The empty first reply cancels the first click; the second click imports the file.
    t.files.replies = {fs::path(), kData / "complete.xml"};
    t.Click("SpeedButton5");  // Cancel: nothing
    EXPECT_EQ(t.page.ListView1->topLevelItemCount(), 0);
    t.Click("SpeedButton5");
    // Both pickers opened in "/start": the cancelled pick did not change the remembered folder,
    // while the successful import did.
    EXPECT_EQ(t.files.asked, (std::vector<std::string>{"open in /start", "open in /start"}));
    EXPECT_EQ(t.host.xmlDir, kData.string());
    EXPECT_EQ(t.Selected(t.page.ListView1), "Bright & Early");
    EXPECT_EQ(t.Selected(t.page.ListView2), "Sun Dial");
    EXPECT_EQ(t.page.ListView2->topLevelItem(0)->text(1).toStdString(), "3.1");
    EXPECT_EQ(t.Field("Program_Name"), "Sun Dial");
    EXPECT_EQ(t.Field("Company_Name"), "Bright & Early");
    EXPECT_EQ(t.host.status.back(), pad::kPadImported);
}

TEST(ProductPagePad, ImportOfACompany) {
    Page t;
    // The same company file twice: the second import is refused with a message and adds no row.
    t.files.replies = {kData / "upper.xml", kData / "upper.xml"};
    t.Click("SpeedButton2");
    EXPECT_EQ(t.Selected(t.page.ListView1), "Upper Inc");
    EXPECT_EQ(t.host.status.back(), CatalogueHint(true, false));
    t.Click("SpeedButton2");
    EXPECT_EQ(t.ask.shown.back(), "info: " + std::string(kCompanyExists));
    EXPECT_EQ(t.page.ListView1->topLevelItemCount(), 1);
}

TEST(ProductPagePad, CreatePadWritesWellFormedXmlThatImportsBack) {
    Page t;
    t.files.replies = {kData / "complete.xml"};
    t.Click("SpeedButton5");
    // The PAD folder is under the fixture's temporary folder; the first save below creates it.
    const fs::path out = t.temp.path() / "out";
    fs::create_directories(out);
    const fs::path padFolder = t.temp.path() / "PAD Files";

    // "MyPad" becomes "MyPad.xml" before the question; No leaves the existing file alone.
    platform::SaveStringToFile(out / "MyPad.xml", "keep");
    t.files.replies = {out / "MyPad"};
    t.ask.answers = {false};
    t.Click("SpeedButton8");
    // The picker is offered Sun_Dial.xml in the PAD folder; the folder exists afterwards even
    // though the user answers No.
    EXPECT_EQ(t.files.asked.back(), "save " + (padFolder / "Sun_Dial.xml").string());
    EXPECT_EQ(t.ask.shown.back(), "yes/no: " + pad::ReplaceQuestion((out / "MyPad.xml").string()));
    EXPECT_EQ(platform::LoadFileToString(out / "MyPad.xml"), "keep");
    EXPECT_TRUE(fs::is_directory(padFolder));

    t.files.replies = {out / "Fresh"};
    t.ask.answers = {true};
    t.Click("SpeedButton8");
    EXPECT_EQ(t.ask.shown.back(), "yes/no: " + pad::CreateQuestion((out / "Fresh.xml").string()));
    const fs::path written = out / "Fresh.xml";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(XmlError(written), "");
    const std::string text = platform::LoadFileToString(written);
    // The ampersand of the company name must be written escaped.
    EXPECT_NE(text.find("<Company_Name>Bright &amp; Early</Company_Name>"), std::string::npos);
    EXPECT_NE(text.find("<German>"), std::string::npos);

    // Imported back over the product, every value stays as it was.
    const ProductRecord before = t.session.Editor;
    t.files.replies = {written};
    t.ask.answers = {true};
    t.Click("SpeedButton5");
    // Importing over the same product asks whether to overwrite, showing both versions, here both
    // 3.1.
    EXPECT_EQ(t.ask.shown.back(), "yes/no: " + pad::OverwriteQuestion("3.1", "3.1"));
    const ProductRecord& after = t.session.Editor;
    EXPECT_EQ(after.Program_Name, before.Program_Name);
    EXPECT_EQ(after.Company_Name, before.Company_Name);
    EXPECT_EQ(after.Program_Category_Class, before.Program_Category_Class);
    EXPECT_EQ(after.Program_Release_Month, before.Program_Release_Month);
    EXPECT_EQ(after.Program_OS_Support, before.Program_OS_Support);
    EXPECT_EQ(after.Program_Language, before.Program_Language);
    EXPECT_EQ(after.English.Desc2000, before.English.Desc2000);
    ASSERT_EQ(after.DescriptionTabs.size(), 1u);
    EXPECT_EQ(after.DescriptionTabs[0].Desc80, before.DescriptionTabs[0].Desc80);
    EXPECT_EQ(after.EULA, before.EULA);
}

TEST(ProductPagePad, CreatePadStopsOnFieldErrors) {
    Page t;
    const std::string broken = platform::LoadFileToString(kData / "complete.xml");
    const std::string url = "http://example.com/sundial.zip";
    // Removes the first occurrence of the download URL from the sample, leaving that field empty
    // so the export check fails.
    support::WriteFile(t.temp.path() / "broken.xml",
                       std::string(broken).replace(broken.find(url), url.size(), ""));
    t.files.replies = {t.temp.path() / "broken.xml"};
    t.Click("SpeedButton5");
    ASSERT_EQ(t.Selected(t.page.ListView2), "Sun Dial");
    t.files.asked.clear();
    t.Click("SpeedButton8");
    EXPECT_EQ(t.ask.shown.back(), "info: " + std::string(pad::kExportFieldsMessage));
    // No save path was recorded, so the picker was never opened.
    EXPECT_TRUE(t.files.asked.empty());  // no save dialog
}

// Every language name the editor takes gives an export every XML reader reads and that comes
// back byte for byte; the others are refused at entry with the reason, and a product stored
// with one before keeps it but is not exported.
TEST(ProductPagePad, LanguageNamesAndWellFormedExports) {
    Page t;
    t.files.replies = {kData / "complete.xml"};
    t.Click("SpeedButton5");
    ASSERT_EQ(t.Selected(t.page.ListView2), "Sun Dial");
    const std::string invalid = std::string("info: ") + kInvalidLanguageName;
    // A null element means the name must be refused with the given message; otherwise it is the
    // XML element name expected in the export.
    const struct {
        const char* name;
        const char* element;  // none: refused
        std::string message;
    } cases[] = {
        {"Lang<1>", nullptr, invalid},
        {"Lang>", nullptr, invalid},
        {"<Lang", nullptr, invalid},
        {"2nd Language", nullptr, invalid},
        {"-Dialect", nullptr, invalid},
        {"   ", nullptr, invalid},
        {" Leading", nullptr, invalid},
        {"Brazilian  Portuguese ", nullptr, invalid},
        {"_Private", nullptr, invalid},
        {"My_Lang", nullptr, invalid},
        {"Pt\xEF\xBC\x88"
         "BR",
         nullptr, invalid},
        {"L\xE2\x80\xBFx", nullptr, invalid},
        {"Program Name", nullptr, "info: " + ReservedLanguageMessage("Program Name")},
        {"company name", nullptr, "info: " + ReservedLanguageMessage("company name")},
        {"Dialect-2", "Dialect-2", ""},
        {"Chinese Simplified", "Chinese_Simplified", ""},
        {"Brazilian  Portuguese", "Brazilian__Portuguese", ""},
        {"Fran\xC3\xA7"
         "ais",
         "Fran\xC3\xA7"
         "ais",
         ""},
        {"\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
         "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", ""},
    };
    // Counts description tabs so that each accepted name must add exactly one tab and each refused
    // one none.
    std::size_t tabs = t.session.Editor.DescriptionTabs.size();
    for (const auto& c : cases) {
        t.dialogs.languages = {c.name};
        t.ask.shown.clear();
        // Adding a language takes the next queued name from the dialogs; StoreEditor copies the
        // editor into the session's record.
        t.editor.Button12Click();
        t.editor.StoreEditor();
        if (!c.element) {
            EXPECT_EQ(t.ask.shown, (std::vector<std::string>{c.message})) << c.name;
            EXPECT_EQ(t.session.Editor.DescriptionTabs.size(), tabs) << c.name;
            continue;
        }
        ASSERT_EQ(t.session.Editor.DescriptionTabs.size(), ++tabs) << c.name;
    }
    // Only tabs with no keywords, which here are the ones just added, get texts; the imported tab
    // keeps its own.
    for (DescriptionTab& tab : t.session.Editor.DescriptionTabs) {
        if (!tab.Keywords.empty())
            continue;
        tab.Keywords = "one, two";
        // The quotes and the ampersand make the export escape its text.
        tab.Desc45 = tab.Desc80 = "Short & \"quoted\" text";
        tab.Desc250 = tab.Desc450 = tab.Desc2000 = {"Long", "text"};
    }
    // Puts the changed record back into the widgets; the next call must report success before the
    // export is tried.
    t.editor.LoadEditor();
    ASSERT_TRUE(t.editor.Button23Click());

    const fs::path out = t.temp.path() / "out";
    fs::create_directories(out);
    t.files.replies = {out / "All"};
    t.ask.answers = {true};
    t.Click("SpeedButton8");
    const fs::path written = out / "All.xml";
    ASSERT_TRUE(fs::exists(written)) << t.ask.shown.back();
    EXPECT_EQ(XmlError(written), "");
    const std::string text = platform::LoadFileToString(written);
    for (const auto& c : cases) {
        if (c.element) {
            // Each element must stand on its own line between CRLF line endings.
            EXPECT_NE(text.find(std::string("\r\n<") + c.element + ">\r\n"), std::string::npos)
                << c.element;
        }
    }

    // Imported back over the product and exported again: the same bytes.
    t.files.replies = {written};
    t.ask.answers = {true};
    t.Click("SpeedButton5");
    EXPECT_EQ(t.ask.shown.back(), "yes/no: " + pad::OverwriteQuestion("3.1", "3.1"));
    t.files.replies = {out / "Again"};
    t.ask.answers = {true};
    t.Click("SpeedButton8");
    ASSERT_TRUE(fs::exists(out / "Again.xml")) << t.ask.shown.back();
    EXPECT_EQ(XmlError(out / "Again.xml"), "");
    EXPECT_EQ(platform::LoadFileToString(out / "Again.xml"), text);

    // Stored before such names were refused: the product keeps the tab and its texts, and
    // "Create PAD" names the language and why, asks for no file and writes none.
    const ProductRecord saved = t.session.Editor;
    using P = LanguageNameProblem;
    const std::pair<const char*, P> stored[] = {
        {"2nd Language", P::Characters}, {"-Dialect", P::Characters},
        {"My_Lang", P::Characters},      {"Lang ", P::Characters},
        {"Program Name", P::Reserved},   {"Company Name", P::Reserved},
    };
    for (const auto& [name, problem] : stored) {
        // Each case starts from a copy of the saved record, adds a tab that copies the first tab's
        // texts under the stored name, and writes the description file directly, so the name never
        // goes through the editor's checks.
        ProductRecord record = saved;
        CreateTab(record, name);
        record.DescriptionTabs.back() = record.DescriptionTabs.front();
        record.DescriptionTabs.back().Language = name;
        platform::SaveListToFile(t.session.ProductFolder() / kDescriptionFile,
                                 DescriptionLines(record));
        t.files.asked.clear();
        t.files.replies = {out / "Stored"};
        t.ask.answers = {true};
        t.Click("SpeedButton8");
        // The export stops with a message naming the language and its problem; no picker is opened
        // and no file is written.
        EXPECT_EQ(t.ask.shown.back(),
                  "info: " + pad::UnwritableLanguageMessage({name, problem, ""}));
        EXPECT_TRUE(t.files.asked.empty()) << name;
        EXPECT_FALSE(fs::exists(out / "Stored.xml")) << name;
        // The stored tab is still in the session, with its language name and its texts.
        ASSERT_FALSE(t.session.Editor.DescriptionTabs.empty());
        EXPECT_EQ(t.session.Editor.DescriptionTabs.back().Language, name);
        EXPECT_EQ(t.session.Editor.DescriptionTabs.back().Desc45,
                  saved.DescriptionTabs.front().Desc45);
    }
}

TEST(PadFileGeneration, ButtonsAndSizes) {
    product::ui::TestApp();
    const std::string explanation =
        "Before you can proceed with your product submitting, you have to generate a new PAD "
        "file and to upload it to your site's FTP server because your product version has been "
        "changed. You can skip the step of the PAD file uploading if you would like to upload it "
        "manually.";
    for (const QSize size : {QSize(1024, 768), QSize(780, 560)}) {
        QWidget main;
        main.resize(size);
        main.show();
        int generated = 0;
        int uploaded = 0;
        TForm37* seen = nullptr;
        // The zero-delay timer fires once the prompt's own event loop is running, so the lambda
        // drives the prompt while ShowPadFileGeneration is still waiting; an ASSERT in it only
        // leaves the lambda.
        QTimer::singleShot(0, [&] {
            seen = main.findChild<TForm37*>("Form37");
            ASSERT_NE(seen, nullptr);
            seen->Button1->click();
            seen->Button2->click();
            // Generate and Upload each run their callback once and leave the prompt open.
            EXPECT_TRUE(seen->isVisible());  // the window stays open
            for (QPushButton* b : {seen->Button1, seen->Button2, seen->Button3})
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            const QString dir = qEnvironmentVariable("TARVOLEN_UI_GRABS");
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                seen->grab().save(
                    QString("%1/Form37_%2x%3.png").arg(dir).arg(size.width()).arg(size.height()));
            }
            // Rejecting, as Escape does, still counts as going on, which the result below expects.
            seen->reject();  // Escape goes on
        });
        const bool onward = ShowPadFileGeneration(
            &main, explanation, [&] { ++generated; }, [&] { ++uploaded; });
        EXPECT_TRUE(onward);
        EXPECT_EQ(generated, 1);
        EXPECT_EQ(uploaded, 1);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->Memo1->toPlainText().toStdString(), explanation);
        EXPECT_EQ(seen->windowTitle().toStdString(), "PAD File Generation");
        // The prompt has no close button in its title bar.
        EXPECT_FALSE(seen->windowFlags() & Qt::WindowCloseButtonHint);

        // Shown again: the same window with the new text.
        QTimer::singleShot(0, [&] { main.findChild<TForm37*>("Form37")->Button3->click(); });
        ShowPadFileGeneration(&main, "Second.", {}, {});
        // The second showing reuses the one prompt under main and replaces its text.
        EXPECT_EQ(main.findChildren<TForm37*>().size(), 1);
        EXPECT_EQ(seen->Memo1->toPlainText().toStdString(), "Second.");
    }
}

}  // namespace
}  // namespace product::ui
