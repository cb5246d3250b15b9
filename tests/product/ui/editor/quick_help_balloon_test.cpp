// The quick-help balloon over a real editor in a window of the program's sizes. With
// TARVOLEN_UI_GRABS set to a folder, each balloon seen is saved there as a PNG.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "product/description_languages.h"
#include "product/editor/quick_help.h"
#include "product/product_fixture.h"
#include "product/ui/dialogs/ask.h"
#include "product/ui/dialogs/product_dialogs.h"
#include "product/ui/editor/description_panel.h"
#include "product/ui/editor/field_flashing.h"
#include "product/ui/editor/product_editor.h"
#include "product/ui/editor/quick_help_balloon.h"
#include "product/ui/test_app.h"

namespace product::ui {
namespace {

// Polls the condition, pumping events in slices of at most 20 ms between checks, and gives up with
// false once more than ms milliseconds (3 s by default) have passed; a condition already true
// returns at once without pumping anything.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Drops every message and answers every question with No or Cancel, so no modal box can stop a
// test waiting for a click.
struct SilentAsk : IAsk {
    void Information(const std::string&) override {}
    void Error(const std::string&) override {}
    bool YesNo(const std::string&) override { return false; }
    bool OkCancel(const std::string&) override { return false; }
};

// Every prompt reports Cancel, so the editor never asks for a company, a product or a language
// during these tests.
struct NoDialogs : IProductDialogs {
    bool CompanyName(std::string&) override { return false; }
    bool ProductNameAndVersion(std::string&, std::string&) override { return false; }
    bool LanguageName(std::string&) override { return false; }
};

// A window like the main one: the editor fills it and the balloon floats over it.
struct EditorWindow : testing::SessionFixture {
    // Members are built in declaration order, so this must stay above window and editor: the comma
    // expression runs TestApp() before any widget exists and only stores true.
    bool appReady = (product::ui::TestApp(), true);
    SilentAsk ask;
    NoDialogs dialogs;
    // The balloon's lambda reads this member through this, not a copy taken at construction, so a
    // test can switch quick tips off after the window is built.
    bool quickTips = true;
    QWidget window;
    // Made without a parent; the constructor's layout parents it to window, which then owns and
    // deletes it.
    TProductInformation* editor = new TProductInformation(session, ask, dialogs);
    // Declared after window, so the window it is built on already exists when it is constructed.
    TForm18 balloon{window, [this] { return quickTips; }};

    EditorWindow(int width, int height) {
        auto* layout = new QVBoxLayout(&window);
        // Top and bottom margins of 20 pixels keep the editor off the window's top and bottom
        // edges.
        layout->setContentsMargins(0, 20, 0, 20);  // a menu bar's and a status bar's room
        layout->addWidget(editor);
        balloon.Attach(*editor, nullptr);
        window.resize(width, height);
        window.show();
        window.activateWindow();
        // Both the window and the application must report active before the tests start, since
        // later tests check what deactivation does to the balloon.
        EXPECT_TRUE(WaitFor([this] {
            return window.isActiveWindow() &&
                   QGuiApplication::applicationState() == Qt::ApplicationActive;
        }));
    }

    // Finds the named child anywhere under the editor; when it is missing the failure names the
    // field and null is still returned.
    template <typename W = QWidget>
    W* Field(const char* name) {
        W* field = editor->findChild<W*>(name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    // Switches the editor's page and settles, so the balloon's page-change handling has run before
    // the next assertion.
    void Page(int index) {
        editor->PageControl2->setCurrentIndex(index);
        Settle();
    }
    // Five rounds of processEvents also handle events posted while earlier ones were handled; none
    // of them waits for timers that are not yet due.
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The pointer moves over a widget, as the window system delivers it.
    static void MoveOver(QWidget* widget, QPoint at = {-1, -1}) {
        if (at.x() < 0)
            at = widget->rect().center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        Settle();
    }
    // The field's rectangle in the window's coordinates, the frame the tests use when comparing it
    // with balloon.geometry().
    QRect FieldRect(QWidget* field) const {
        return QRect(field->mapTo(&window, QPoint(0, 0)), field->size());
    }
    QString Help() const { return balloon.HelpArea->toPlainText(); }
    QString Error() const { return balloon.ErrorArea->toPlainText(); }
    bool Shown() const { return balloon.isVisible(); }
    bool Idle() const { return balloon.State().Picture() == BalloonPicture::Idle; }
};

// Expected help text: the help lines for the tag joined with '\n', matching the help area's plain
// text.
QString HelpOf(const char* tag) {
    QStringList lines;
    for (const std::string& line : QuickHelpLines(tag))
        lines << QString::fromStdString(line);
    return lines.join('\n');
}

// Renders the window and its children; the picture is returned in every case but written to disk
// only when the variable names a folder, which mkpath creates with any parent folders.
QImage Grab(QWidget& window, const QString& name) {
    const QImage image = window.grab().toImage();
    const QString dir = qEnvironmentVariable("TARVOLEN_UI_GRABS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(dir + "/" + name + ".png");
    }
    return image;
}

// Pixels of a colour kind inside a rectangle of the picture.
int Count(const QImage& image, const QRect& rect, bool (*kind)(QColor)) {
    // Both bounds are inclusive, because QRect's right() and bottom() are the last pixel inside;
    // for QRect(0, 0, 4, 3) this visits 12 pixels.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += kind(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
}
// Strong red: red above 180 with green and blue both below 90.
bool Red(QColor c) {
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}
// Text-like dark: all three channels below 100; a red pixel never passes both tests, since its red
// channel is above 180.
bool Dark(QColor c) {
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

TEST(QuickHelpBalloon, ShowsHelpAndTheRedErrorLineInsideTheWindow) {
    // Each size gets a fresh window and balloon; the trace shows the width in any failure from
    // this loop.
    for (QSize size : {QSize(780, 560), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        EditorWindow w(size.width(), size.height());
        const QRect inside(QPoint(0, 0), w.window.size());
        const QString name = QString("quick_help_%1x%2").arg(size.width()).arg(size.height());

        // A narrow field of the left column: the balloon stands beside it, off the field.
        w.Page(0);
        auto* version = w.Field<QLineEdit>("Program_Version");
        w.MoveOver(version);
        ASSERT_TRUE(w.Shown());
        EXPECT_EQ(w.Help(), HelpOf("Program_Version"));
        EXPECT_EQ(w.Error(), "");
        // The whole balloon must lie inside the window at both sizes.
        EXPECT_TRUE(inside.contains(w.balloon.geometry()));
        EXPECT_FALSE(w.balloon.geometry().intersects(w.FieldRect(version)));
        Grab(w.window, name + "_version");

        // A wide field with its error text: help above, the error in red below.
        w.Page(4);
        auto* info = w.Field<QLineEdit>("Application_Info_URL");
        info->setText("www.example.com");
        // Runs the field's exit check, which gives it error text; the assertion below needs that
        // text to be non-empty.
        w.editor->Edit1Exit(info);
        const QString error = TFieldFlashing::ErrorText(info);
        ASSERT_FALSE(error.isEmpty());
        w.MoveOver(info);
        ASSERT_TRUE(w.Shown());
        EXPECT_EQ(w.Help(), HelpOf("Application_Info_URL"));
        EXPECT_EQ(w.Error(), error);
        const QRect balloon = w.balloon.geometry();
        EXPECT_TRUE(inside.contains(balloon));
        // Below the field, not over its text. The field's blink may put an image on its tab
        // between placing and measuring, which moves the page down a pixel or two.
        EXPECT_GE(balloon.top(), w.FieldRect(info).bottom() - 8);

        const QImage image = Grab(w.window, name + "_error");
        // The area geometries are relative to the balloon, so shifting them by the balloon's
        // top-left gives their place in the window's picture.
        const QRect help = w.balloon.HelpArea->geometry().translated(balloon.topLeft());
        const QRect red = w.balloon.ErrorArea->geometry().translated(balloon.topLeft());
        // More than 50 dark pixels means help text was drawn; no red in the help area and no dark
        // in the error area keep the two colours apart.
        EXPECT_GT(Count(image, help, Dark), 50);
        EXPECT_EQ(Count(image, help, Red), 0);
        EXPECT_GT(Count(image, red, Red), 20);
        EXPECT_EQ(Count(image, red, Dark), 0);
    }
}

TEST(QuickHelpBalloon, FieldNearTheRightEdgeGetsTheBalloonOnItsLeft) {
    EditorWindow w(780, 560);
    w.Page(3);
    auto* country = w.Field<QLineEdit>("Country");
    w.MoveOver(country);
    ASSERT_TRUE(w.Shown());
    EXPECT_EQ(w.Help(), "A country where your company is located.");
    // QRect's right() is left + width - 1, so right() + 1 equal to the field's left means the
    // balloon touches the field without covering any of it.
    EXPECT_EQ(w.balloon.geometry().right() + 1, w.FieldRect(country).left());
    EXPECT_EQ(w.balloon.HelpArea->x(), kAreaLeftPointingRight);
    Grab(w.window, "quick_help_left_side");
}

// Every help text is put into the same area in turn; a document taller than the viewport would
// have to scroll, and the failing tag is reported.
TEST(QuickHelpBalloon, EveryHelpFitsItsArea) {
    EditorWindow w(780, 560);
    w.Page(0);
    w.MoveOver(w.Field("Program_Name"));
    ASSERT_TRUE(w.Shown());
    QTextEdit* area = w.balloon.HelpArea;
    for (const std::string& tag : QuickHelpFields()) {
        area->setPlainText(HelpOf(tag.c_str()));
        EXPECT_LE(area->document()->size().height(), area->viewport()->height()) << tag;
    }
}

TEST(QuickHelpBalloon, PanelsIdleItAndOnlyAnotherFieldOrIdleRefillsTheTexts) {
    EditorWindow w(780, 560);
    w.Page(0);
    auto* name = w.Field<QLineEdit>("Program_Name");
    w.MoveOver(name);
    ASSERT_EQ(w.Help(), HelpOf("Program_Name"));
    const QRect at = w.balloon.geometry();

    // Moving within the field: the help is not rebuilt, the error line is the field's own.
    TFieldFlashing::SetErrorText(name, "A made-up error.");
    EXPECT_EQ(w.Error(), "A made-up error.");
    // A second move inside the same field, near its corner, must not reposition the balloon.
    w.MoveOver(name, {3, 3});
    EXPECT_EQ(w.balloon.geometry(), at);

    // A caption beside the fields: idle, a small sign where the balloon was.
    QLabel* caption = nullptr;
    // Finds the caption by its text among the current page's labels; if several match, the last
    // one found is used.
    for (QLabel* label : w.editor->PageControl2->currentWidget()->findChildren<QLabel*>()) {
        if (label->text() == "Version:")
            caption = label;
    }
    ASSERT_NE(caption, nullptr);
    w.MoveOver(caption);
    Grab(w.window, "quick_help_idle");
    EXPECT_TRUE(w.Idle());
    EXPECT_TRUE(w.Shown());
    EXPECT_FALSE(w.balloon.HelpArea->isVisible());
    // The idle sign takes the balloon's old top-left, and its mask's bounding box narrower than 40
    // pixels shows that only a small shape is left visible.
    EXPECT_EQ(w.balloon.pos(), at.topLeft());
    EXPECT_TRUE(w.balloon.mask().boundingRect().width() < 40);

    // Returning to the field brings back the error text set above; it is then cleared so it does
    // not affect the later checks.
    w.MoveOver(name);
    EXPECT_EQ(w.Error(), "A made-up error.");
    TFieldFlashing::SetErrorText(name, "");

    // The drop-down lists and the check lists report the pointer through their inner parts.
    w.MoveOver(w.Field("Program_OS_Support")->findChild<QWidget*>("qt_scrollarea_viewport"));
    EXPECT_EQ(w.Help(), HelpOf("Program_OS_Support"));
    w.MoveOver(w.Field("Program_Type"));
    EXPECT_EQ(w.Help(), HelpOf("Program_Type"));

    // The pointer over the balloon itself.
    w.MoveOver(&w.balloon, {120, 100});
    EXPECT_TRUE(w.Idle());
}

TEST(QuickHelpBalloon, QuickTipsOffShowsOnlyFieldsWithErrors) {
    EditorWindow w(780, 560);
    // Set after construction; the balloon reads it through its lambda.
    w.quickTips = false;
    w.Page(0);
    auto* version = w.Field<QLineEdit>("Program_Version");
    w.MoveOver(version);
    EXPECT_FALSE(w.Shown());
    // Emptying the version and running its exit check gives it the error shown below.
    version->setText("");
    w.editor->Edit1Exit(version);
    w.MoveOver(version);
    ASSERT_TRUE(w.Shown());
    EXPECT_EQ(w.Help(), HelpOf("Program_Version"));
    EXPECT_EQ(w.Error(), "Product version must be entered.");
    w.MoveOver(w.Field("Program_Name"));
    EXPECT_TRUE(w.Idle());
}

TEST(QuickHelpBalloon, PageChangesAndDeactivationIdleItAndTheAppLeavingBlanksIt) {
    EditorWindow w(780, 560);
    w.Page(0);
    QWidget* name = w.Field("Program_Name");
    w.MoveOver(name);
    ASSERT_FALSE(w.Idle());
    const QPoint at = w.balloon.pos();
    // The page change idles the balloon, and the sign is hidden because its field's page is no
    // longer shown.
    w.Page(1);
    EXPECT_TRUE(w.Idle());
    // The idle sign stays with its field: away with its page, back beside it with the page.
    EXPECT_FALSE(w.Shown());
    w.Page(0);
    EXPECT_TRUE(w.Shown());
    EXPECT_EQ(w.balloon.pos(), at);
    w.Page(1);

    w.MoveOver(w.Field("Program_Change_Info")->findChild<QWidget*>("qt_scrollarea_viewport"));
    EXPECT_EQ(w.Help(), HelpOf("Program_Change_Info"));
    Grab(w.window, "quick_help_longest");
    // A second top-level window takes the activation away from the editor's window.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !w.window.isActiveWindow(); }));
    EXPECT_TRUE(w.Idle());

    w.window.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return w.window.isActiveWindow(); }));
    w.MoveOver(w.Field("EULA")->findChild<QWidget*>("qt_scrollarea_viewport"));
    ASSERT_TRUE(w.Shown());
    // Blank hides the balloon entirely, unlike idling, which can leave the sign visible.
    w.balloon.Blank();
    EXPECT_FALSE(w.Shown());
}

TEST(QuickHelpBalloon, QuickTipsOffPageChangesAndDeactivationLeaveItAlone) {
    EditorWindow w(780, 560);
    w.quickTips = false;
    w.Page(0);
    auto* version = w.Field<QLineEdit>("Program_Version");
    version->setText("");
    w.editor->Edit1Exit(version);
    w.MoveOver(version);
    ASSERT_TRUE(w.Shown());
    w.Page(1);
    // With quick tips off, a page change leaves the balloon pointing at the field; it is only
    // hidden while the field is off screen.
    EXPECT_EQ(w.balloon.State().Mode(), QuickHelpMode::Pointing);
    EXPECT_FALSE(w.Shown());  // its field is not on screen
    w.Page(0);
    EXPECT_TRUE(w.Shown());
    EXPECT_FALSE(w.Idle());
    EXPECT_EQ(w.Error(), "Product version must be entered.");

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !w.window.isActiveWindow(); }));
    EXPECT_EQ(w.balloon.State().Mode(), QuickHelpMode::Pointing);
}

TEST(QuickHelpBalloon, TheErrorLineFollowsTheFieldsCheckWithoutAnotherPointerMove) {
    // The same steps are run with quick tips on and off; only what is expected once the field
    // passes differs.
    for (const bool tips : {true, false}) {
        SCOPED_TRACE(tips);
        EditorWindow w(780, 560);
        w.quickTips = tips;
        w.Page(0);
        auto* version = w.Field<QLineEdit>("Program_Version");
        version->setText("");
        w.editor->Edit1Exit(version);
        w.MoveOver(version);
        ASSERT_EQ(w.Error(), "Product version must be entered.");
        // Only the text is set and no exit check is called: the error must clear from the edit
        // alone.
        version->setText("2.0");  // typed: the field passes and stops blinking
        EXPECT_TRUE(TFieldFlashing::ErrorText(version).isEmpty());
        if (tips) {
            EXPECT_TRUE(w.Shown());
            EXPECT_EQ(w.Help(), HelpOf("Program_Version"));
            EXPECT_EQ(w.Error(), "");
        } else {
            EXPECT_TRUE(w.Idle());  // nothing left to show for it
        }

        // The languages list: nothing ticked, then English ticked.
        auto* languages = w.Field<QListWidget>("Program_Language");
        // Unticks every entry so the exit check finds no language chosen.
        for (int i = 0; i < languages->count(); ++i)
            languages->item(i)->setCheckState(Qt::Unchecked);
        w.editor->Edit1Exit(languages);
        w.MoveOver(languages->viewport());
        ASSERT_EQ(w.Error(), "At least one language must be selected.");
        languages->item(0)->setCheckState(Qt::Checked);
        EditorWindow::Settle();
        if (tips) {
            EXPECT_EQ(w.Error(), "");
        } else {
            EXPECT_TRUE(w.Idle());
        }
    }
}

TEST(QuickHelpBalloon, FollowsItsFieldWhenTheWindowMovesOrThePageScrolls) {
    // The height of 400 is small enough that the page must scroll, which the scrolling part below
    // asserts.
    EditorWindow w(780, 400);
    w.Page(0);
    auto* field = w.Field<QLineEdit>("Program_Version");
    w.MoveOver(field);
    ASSERT_TRUE(w.Shown());
    // Recomputes the expected top-left with PlaceBalloon from the field's current place and the
    // window's current size, so it stays right after moves, scrolls and resizes.
    const auto beside = [&] {
        const BalloonPlacement p = PlaceBalloon(
            {w.FieldRect(field).x(), w.FieldRect(field).y(), field->width(), field->height()},
            w.window.width(), w.window.height());
        return QPoint(p.Left, p.Top);
    };
    // The offset in global coordinates must survive moving the window, which shifts both widgets
    // by the same (57, 33).
    const QPoint offset = w.balloon.mapToGlobal(QPoint()) - field->mapToGlobal(QPoint());
    EXPECT_EQ(w.balloon.pos(), beside());

    w.window.move(w.window.pos() + QPoint(57, 33));
    EditorWindow::Settle();
    EXPECT_EQ(w.balloon.mapToGlobal(QPoint()) - field->mapToGlobal(QPoint()), offset);

    // The page scrolls: the field goes up, the balloon with it; scrolled out of sight, it goes.
    QScrollArea* page = nullptr;
    // Walks up the parents to the first scroll area that holds the field.
    for (QWidget* p = field->parentWidget(); p && !page; p = p->parentWidget())
        page = qobject_cast<QScrollArea*>(p);
    ASSERT_NE(page, nullptr);
    QScrollBar* bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40) << "the page must scroll at this size";
    const int before = w.balloon.y();
    // Scrolling by 40 moves the field up; the balloon must be placed again beside it and end up
    // higher than before.
    bar->setValue(40);
    EditorWindow::Settle();
    ASSERT_TRUE(w.Shown());
    EXPECT_EQ(w.balloon.pos(), beside());
    EXPECT_LT(w.balloon.y(), before);
    Grab(w.window, "quick_help_scrolled");

    // The window grows: still beside the field.
    w.window.resize(1024, 768);
    EditorWindow::Settle();
    EXPECT_EQ(w.balloon.pos(), beside());
}

TEST(QuickHelpBalloon, FieldsOfANewLanguageTabGetTheirHelp) {
    EditorWindow w(780, 560);
    w.Page(2);
    // The tab's fields are created after the balloon was attached, yet the help must still come
    // from their own tags.
    w.editor->CreateTab("German");
    EditorWindow::Settle();
    TDescriptionPanel* german = w.editor->DescriptionTabs.back();
    w.MoveOver(german->Keywords);
    ASSERT_TRUE(w.Shown());
    EXPECT_EQ(w.Help(), HelpOf("Keywords"));
    w.MoveOver(german->Desc2000->viewport());
    EXPECT_EQ(w.Help(), HelpOf("Char_Desc_2000"));

    // Another product's tabs: new fields, perhaps where the old ones were.
    w.editor->ClearTabs();
    w.editor->CreateTab("French");
    EditorWindow::Settle();
    w.MoveOver(w.editor->DescriptionTabs.back()->Desc80);
    ASSERT_TRUE(w.Shown());
    EXPECT_EQ(w.Help(), HelpOf("Char_Desc_80"));
}

}  // namespace
}  // namespace product::ui
