// What a user sees of the main window and its dialogs at the program's own sizes: every
// button reads in full, every inner page of "Product Information" can be reached, nothing is
// cut at the right edge, and the status bar gives no hint that no longer applies.
// With TARVOLEN_UI_GRABS set to a folder, each page seen is saved there as a PNG.

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/build_info.h"
#include "app/ui/dialogs/about_form.h"
#include "app/ui/dialogs/preferences_dialog.h"
#include "app/ui/main/loading_window.h"
#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "app/ui/main/program_main.h"
#include "app/ui/pages/sites_page.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "product/catalogue.h"
#include "product/ui/editor/product_editor.h"
#include "sitedb/ui/sites_panel.h"
#include "tools/demo/demo_sites.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

struct WindowSize {
    int Width;
    int Height;
};

// The program's smallest window (small screens), its usual minimum and a common screen.
constexpr WindowSize kSizes[] = {{780, 560}, {780, 655}, {1024, 768}};

// A started main window over a program folder holding one company, with one product or none.
struct Window {
    bool appReady = (App(), true);
    TempFolder folder;
    TForm1 window;

    explicit Window(bool withProduct = true) {
        WriteXcoFolder(folder.path(), withProduct ? "<Program_Name>Alpha</Program_Name>\r\n"
                                                    "<Program_Version>12.0.1</Program_Version>\r\n"
                                                    "<Edit_Date>15-12-2026</Edit_Date>\r\n"
                                                    "<Version_Submitted>11.9.4</Version_Submitted>"
                                                  : "");
        window.SetAsk([](const QString&) { return false; });
        app::StartupInputs in;
        in.AppFolder = folder.path();
        EXPECT_TRUE(window.FormCreate(in));
    }

    void Resize(WindowSize size) {
        window.setMinimumSize(size.Width, size.Height);
        window.resize(size.Width, size.Height);
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

QString SizeName(WindowSize size) {
    return QString("%1x%2").arg(size.Width).arg(size.Height);
}

void Grab(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("TARVOLEN_UI_GRABS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window.grab().save(dir + "/" + name + ".png");
}

// The width a push button needs for its caption, padding included.
int CaptionWidth(const QPushButton& button) {
    QString caption = button.text();
    caption.replace("&&", QChar(1)).remove('&').replace(QChar(1), "&");
    const QStyle* style = button.style();
    return button.fontMetrics().horizontalAdvance(caption) +
           2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
                style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button));
}

// Each shown push button whose caption is cut: narrower than both its size hint and what
// its caption needs.
std::string CutButtons(QWidget& window) {
    QStringList cut;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const int needed = std::min(button->sizeHint().width(), CaptionWidth(*button));
        if (button->width() < needed) {
            cut << QString("%1 \"%2\" %3 < %4")
                       .arg(button->objectName(), button->text())
                       .arg(button->width())
                       .arg(needed);
        }
    }
    return cut.join("; ").toStdString();
}

// Each shown page that scrolls sideways: its fields reach past the right edge.
std::string SidewaysPages(QWidget& window) {
    QStringList sideways;
    for (QScrollArea* area : window.findChildren<QScrollArea*>()) {
        if (area->isVisible() && area->horizontalScrollBar()->isVisible())
            sideways << QString("%1 px of fields in %2 px")
                            .arg(area->widget()->width())
                            .arg(area->viewport()->width());
    }
    return sideways.join("; ").toStdString();
}

// Each inner page whose tab the user cannot see and click.
std::string UnreachableTabs(QTabWidget& pages) {
    QStringList unreachable;
    const QTabBar* bar = pages.tabBar();
    const QRect shown = bar->rect() & pages.rect().translated(-bar->pos());
    for (int i = 0; i < pages.count(); ++i) {
        const QRect tab = bar->tabRect(i);
        if (!bar->isTabVisible(i) || tab.isEmpty() || !shown.contains(tab))
            unreachable << pages.tabText(i);
    }
    return unreachable.join("; ").toStdString();
}

// Each shown control of a page that is cut: beyond the page's edge, beyond the visible part
// of a page that does not scroll, wider than its scroll area shows, lower than it needs, or
// lying over another one.
std::string ClippedControls(QWidget& page) {
    QStringList clipped;
    std::vector<std::pair<QString, QRect>> placed;
    for (QWidget* w : page.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QAbstractItemView*>(w);
        if (!control)
            continue;
        bool part = false;  // the inner parts of a composite control are its own business
        bool scrolled = false;
        QRect shown = page.rect();
        QRect seen = page.rect();  // what the user sees of it, scrolled or not
        for (QWidget* a = w->parentWidget(); a && a != &page; a = a->parentWidget()) {
            if (qobject_cast<QComboBox*>(a) || qobject_cast<QAbstractSpinBox*>(a) ||
                qobject_cast<QAbstractItemView*>(a) || qobject_cast<QPlainTextEdit*>(a) ||
                qobject_cast<QTabBar*>(a))
                part = true;
            if (auto* area = qobject_cast<QScrollArea*>(a)) {
                scrolled = true;
                const QRect view(area->viewport()->mapTo(&page, QPoint(0, 0)),
                                 area->viewport()->size());
                shown &= QRect(view.left(), shown.top(), view.width(), shown.height());
                seen &= view;
            }
        }
        if (part)
            continue;
        const QRect at(w->mapTo(&page, QPoint(0, 0)), w->size());
        const QString name = QString("%1 %2").arg(w->metaObject()->className(), w->objectName());
        if (!shown.contains(at) &&
            (scrolled ? at.left() < shown.left() || at.right() > shown.right() : true))
            clipped << name + " cut by the edge";
        // A text box or list needs room for two lines; any other control its whole height.
        const auto* box = qobject_cast<QAbstractScrollArea*>(w);
        const int needed = box ? 2 * w->fontMetrics().lineSpacing() + 2 * box->frameWidth()
                               : w->minimumSizeHint().height();
        if (w->height() < needed)
            clipped << QString("%1 %2 px high < %3").arg(name).arg(w->height()).arg(needed);
        const QRect visible = at & seen;
        for (const auto& [other, rect] : placed) {
            if (rect.intersects(visible))
                clipped << name + " over " + other;
        }
        if (!visible.isEmpty())
            placed.emplace_back(name, visible);
    }
    return clipped.join("; ").toStdString();
}

TEST(WindowFit, CompactEditorAt800x600LeavesNoControlClipped) {
    Window w;
    // What the first activation does on a screen smaller than 1024 x 768.
    auto* editor = w.window.findChild<product::ui::TProductInformation*>("ProductEditor");
    ASSERT_NE(editor, nullptr);
    editor->CompactLayout();
    w.Resize({800, 600});
    auto* eula = w.window.findChild<QPlainTextEdit*>("EULA");
    ASSERT_NE(eula, nullptr);
    EXPECT_EQ(eula->height(), 61);  // the compact text boxes
    auto* author = w.window.findChild<QLineEdit*>("Author_First_Name");
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->parentWidget(),
              w.window.findChild<QLineEdit*>("Contact_Email")->parentWidget());
    auto* pages = w.window.findChild<QTabWidget*>("Product");
    auto* inner = w.window.findChild<QTabWidget*>("PageControl2");
    pages->setCurrentIndex(1);
    for (const WindowSize size : {WindowSize{800, 600}, WindowSize{780, 560}}) {
        w.Resize(size);
        for (int i = 0; i < inner->count(); ++i) {
            inner->setCurrentIndex(i);
            Window::Settle();
            const QString where = "compact " + SizeName(size) + " " + inner->tabText(i);
            Grab(w.window, QString(where).replace(' ', '_'));
            EXPECT_EQ(ClippedControls(*inner->currentWidget()), "") << where.toStdString();
            EXPECT_EQ(CutButtons(w.window), "") << where.toStdString();
        }
    }
    pages->setCurrentIndex(0);
}

TEST(WindowFit, EveryPageShowsWholeButtonsAndEveryInnerTab) {
    Window w;
    auto* pages = w.window.findChild<QTabWidget*>("Product");
    auto* inner = w.window.findChild<QTabWidget*>("PageControl2");
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(inner, nullptr);
    for (const WindowSize size : kSizes) {
        w.Resize(size);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            const int innerCount = pages->currentWidget()->isAncestorOf(inner) ? inner->count() : 1;
            for (int i = 0; i < innerCount; ++i) {
                if (innerCount > 1)
                    inner->setCurrentIndex(i);
                Window::Settle();
                const QString where = SizeName(size) + " " + pages->tabText(page) +
                                      (innerCount > 1 ? " / " + inner->tabText(i) : QString());
                Grab(w.window, QString(where).replace(' ', '_').replace('/', '-'));
                EXPECT_EQ(CutButtons(w.window), "") << where.toStdString();
                EXPECT_EQ(SidewaysPages(w.window), "") << where.toStdString();
                if (innerCount > 1) {
                    EXPECT_EQ(UnreachableTabs(*inner), "") << where.toStdString();
                }
            }
        }
        pages->setCurrentIndex(0);
    }
}

TEST(WindowFit, ProductListShowsTheWholeEditDate) {
    Window w;
    auto* products = w.window.findChild<QTreeWidget*>("ListView2");
    ASSERT_NE(products, nullptr);
    for (const WindowSize size : kSizes) {
        w.Resize(size);
        ASSERT_EQ(products->topLevelItemCount(), 1);
        const QTreeWidgetItem* row = products->topLevelItem(0);
        // An item view keeps a focus-frame margin on either side of a cell's text.
        const int margins =
            2 *
            (products->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, products) + 1);
        for (int column = 0; column < products->columnCount(); ++column) {
            EXPECT_GE(products->columnWidth(column),
                      products->fontMetrics().horizontalAdvance(row->text(column)) + margins)
                << SizeName(size).toStdString() << " column "
                << products->headerItem()->text(column).toStdString();
        }
    }
}

TEST(WindowFit, PreferencesNotesStandWholeLineForLine) {
    App();
    TempFolder folder;
    app::SettingsStore store{folder.path()};
    TForm7 form{store, [] { return std::string(); }, [] { return std::string(); }};
    form.Fill();
    form.show();
    auto* tree = form.findChild<QTreeWidget*>("TreeView1");
    ASSERT_NE(tree, nullptr);
    const struct {
        const char* Note;
        const char* FirstLine;
        int Lines;
    } pages[] = {
        {"SMTPNote", "Enter the settings of your outgoing mail server (SMTP). It is needed for ",
         3},
        {"ProxyNote", "If you use Proxy to access the Internet, please enter Proxy settings ", 3},
        {"FTPNote", "If you use Proxy to access FTP servers, enter its settings here. If you ", 3},
        {"GeneralNote", "Here you can configure general settings of Tarvolen.", 1},
    };
    for (int i = 0; i < 4; ++i) {
        tree->setCurrentItem(tree->topLevelItem(i));
        Window::Settle();
        Grab(form, QString("Preferences_%1").arg(i));
        auto* note = form.findChild<QLabel*>(pages[i].Note);
        ASSERT_NE(note, nullptr) << pages[i].Note;
        const QStringList lines = note->text().split('\n');
        EXPECT_EQ(lines.size(), pages[i].Lines) << pages[i].Note;
        EXPECT_EQ(lines.first(), pages[i].FirstLine);
        EXPECT_TRUE(note->isVisible());
        EXPECT_GE(note->width(), note->sizeHint().width()) << pages[i].Note;
        EXPECT_GE(note->height(), note->sizeHint().height()) << pages[i].Note;
        EXPECT_EQ(CutButtons(form), "") << pages[i].Note;
    }
}

TEST(WindowFit, LoadingWindowShowsItsPictureAt48PixelsAndCutsLongNames) {
    App();
    QWidget owner;
    TForm23 form([] {}, &owner);
    form.Open();
    Window::Settle();
    const int width = form.width();
    auto* picture = form.findChild<QLabel*>("Image1");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().deviceIndependentSize(), QSizeF(48, 48));
    EXPECT_EQ(picture->size(), QSize(48, 48));

    const std::string line = "Loading site: " + std::string(240, 'w') + "-end";
    form.SetLabel1(line);
    form.SetLabel2("3 of 10 sites loaded.");
    Window::Settle();
    Grab(form, "Loading");
    auto* label = form.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), line);  // cut by the edge, no "..." put in
    EXPECT_EQ(form.width(), width);
    EXPECT_LE(label->geometry().right(), form.width());
    form.Close();
}

TEST(WindowFit, NewProductHintGoesOnceTheCompanyHasAProduct) {
    Window w(false);
    const QString hint =
        "Click \"New\" above the product list to enter your product, or \"Import PAD\" to "
        "import it from a PAD file.";
    EXPECT_EQ(w.window.statusBar()->currentMessage(), hint);

    OnNextModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("Edit1")->setText("Beta");
        dialog->findChild<QLineEdit*>("Edit2")->setText("1.0");
        dialog->findChild<QPushButton*>("Button1")->click();
    });
    w.window.findChild<QPushButton*>("SpeedButton4")->click();
    ASSERT_TRUE(fs::exists(w.folder.path() / "Products" / "Xco" / "Beta" / "product.dat"));
    EXPECT_NE(w.window.statusBar()->currentMessage(), hint);

    w.window.PageControl()->setCurrentIndex(0);
    EXPECT_NE(w.window.statusBar()->currentMessage(), hint);
}

TEST(WindowFit, RegistrationOptionCaptionsWrapAndAClickOnOnePicksIt) {
    Window w;
    w.Resize(kSizes[0]);
    w.window.PageControl()->setCurrentIndex(1);
    auto* inner = w.window.findChild<QTabWidget*>("PageControl2");
    ASSERT_NE(inner, nullptr);
    inner->setCurrentIndex(6);
    Window::Settle();
    QLabel* caption = nullptr;
    for (QLabel* label : inner->currentWidget()->findChildren<QLabel*>()) {
        if (label->text().startsWith("Product registration requires more than 1 code"))
            caption = label;
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_GT(caption->height(), caption->fontMetrics().height() * 3 / 2);  // two lines
    auto* complex = w.window.findChild<QRadioButton*>("Code_Type_Complex");
    ASSERT_NE(complex, nullptr);
    EXPECT_FALSE(complex->isChecked());
    const QPointF at = caption->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, caption->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(caption, &click);
    }
    EXPECT_TRUE(complex->isChecked());
}

}  // namespace

namespace {

int Occurrences(const QString& text, const QString& part) {
    return text.count(part);
}

// What a window manager shows as the title: on X11 Qt appends the display name when one is
// set and the title does not end with it already.
QString ShownTitle(const QWidget& window, bool displayNameSet) {
    const QString title = window.windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    if (!displayNameSet || title.endsWith(name))
        return title;
    return title.isEmpty() ? name : title + QString::fromUtf8(" \u2014 ") + name;
}

TEST(WindowTitles, NameTheProgramOnce) {
    QApplication& app = App();
    NameApplication(app);
    // Whether a display name is set: unset, it follows the application name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("probe");
    const bool displayNameSet = QGuiApplication::applicationDisplayName() != "probe";
    QCoreApplication::setApplicationName(name);
    EXPECT_FALSE(displayNameSet) << QGuiApplication::applicationDisplayName().toStdString();

    Window w;
    w.window.State()->Product->EditProduct(
        {product::ListCompanies(w.window.State()->ProductsFolder).front(), "Alpha"});
    QStringList titles;
    OnNextModal([&](QWidget* modal) {
        titles << ShownTitle(*modal, displayNameSet);
        modal->close();
    });
    w.window.About1Click();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!top->windowTitle().isEmpty())
            titles << ShownTitle(*top, displayNameSet);
    ASSERT_FALSE(titles.isEmpty());
    for (const QString& title : titles)
        EXPECT_LE(Occurrences(title, app::ProgramName), 1) << title.toStdString();
    EXPECT_EQ(ShownTitle(w.window, displayNameSet).toStdString(), app::ApplicationTitle());
}

// The main window from its first show: wholly inside the screen's free area with room for a
// title bar above it, the menu bar inside the window.
TEST(WindowFit, MainWindowStandsWhollyOnSmallScreens) {
    for (const QRect screen : {QRect(0, 0, 800, 600), QRect(0, 0, 1024, 600)}) {
        Window w;
        w.window.FitToScreen(screen);
        Window::Settle();
        const QRect frame = w.window.frameGeometry();
        const QRect inner = w.window.geometry();
        const std::string where =
            std::to_string(screen.width()) + "x" + std::to_string(screen.height());
        EXPECT_TRUE(screen.contains(frame)) << where;
        EXPECT_GT(inner.top(), frame.top()) << where << ": no title bar";
        EXPECT_LE(inner.bottom(), screen.bottom()) << where;
        EXPECT_GE(inner.left(), screen.left()) << where;
        EXPECT_LE(inner.right(), screen.right()) << where;
        const QRect menu = w.window.menuBar()->geometry();
        EXPECT_TRUE(w.window.rect().contains(menu)) << where;
        Grab(w.window, QString("fit_%1x%2").arg(screen.width()).arg(screen.height()));
    }
    // The window made on the test's own screen fits it from the start.
    Window w;
    const QRect available = w.window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(w.window.frameGeometry()));
    EXPECT_LE(w.window.geometry().bottom(), available.bottom());
}

// At the default column layout the Sites page shows the longest demo site name whole: the
// row's check box and icon stand beside the name, not inside its width.
TEST(WindowFit, SitesPageFirstColumnShowsTheLongestDemoSiteName) {
    App();
    TempFolder folder;
    WriteXcoFolder(folder.path());
    std::string index;
    fs::create_directories(folder.path() / "Sites");
    for (const demo::DemoSite& site : demo::DemoSites()) {
        index += "<SITE>\r\n<SITENAME>" + site.Name +
                 "</SITENAME>\r\n<OSSupport>ALL</OSSupport>\r\n</SITE>\r\n";
        platform::zip::WriteArchive(folder.path() / "Sites" / (site.Name + ".dat"),
                                    {{site.Name + ".sub", "step"}});
    }
    platform::SaveStringToFile(folder.path() / "Sites" / "sites.dat", index);
    TForm1 window;
    window.SetAsk([](const QString&) { return false; });
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    for (const WindowSize size : {WindowSize{1024, 768}, WindowSize{800, 600}}) {
        window.setMinimumSize(size.Width, size.Height);
        window.resize(size.Width, size.Height);
        window.PageControl()->setCurrentWidget(window.Sites());
        Window::Settle();
        Grab(window, "sites_" + SizeName(size));
    }
    QTableView* list = window.Sites()->Panel()->Sites;
    QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), static_cast<int>(demo::DemoSites().size()));
    const QStyle* style = list->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(index);
        option.features = QStyleOptionViewItem::HasCheckIndicator |
                          QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
        const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
        option.decorationSize = QSize(icon, icon);
        option.text = index.data().toString();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        EXPECT_LE(list->fontMetrics().horizontalAdvance(option.text) + 2 * margin, text.width())
            << option.text.toStdString();
    }
    // The stored layout keeps the width the user sees for the name itself.
    window.PageControl()->setCurrentIndex(0);
    Window::Settle();
    const platform::Lines columns = platform::LoadFileToList(folder.path() / "columns.ini");
    ASSERT_GE(columns.size(), 3u);
    EXPECT_EQ(columns[2], "<Column_Size>150</Column_Size>");
}

}  // namespace
