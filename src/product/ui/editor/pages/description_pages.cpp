/*
 * Builds the description tabs. English is fixed at tab 0 of PageControl3, and each added language
 * follows in DescriptionTabs order, so a tab index is its DescriptionTabs index plus one. Each
 * panel's three line edits and three memos are watched under that panel, and its add and delete
 * signals are wired. Adding or deleting a language keeps the record, the tabs, watched_ and the
 * blink list in step.
 */
#include "product/ui/editor/product_editor.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "product/description_languages.h"
#include "product/editor/editor_layout.h"
#include "product/product_session.h"
#include "product/ui/dialogs/ask.h"
#include "product/ui/dialogs/product_dialogs.h"
#include "product/ui/editor/description_panel.h"
#include "product/ui/editor/field_flashing.h"
#include "product/ui/editor/pages/editor_widgets.h"

namespace product::ui {

using namespace editor_widgets;

QWidget* TProductInformation::DescriptionsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    PageControl3 = new QTabWidget(page);
    PageControl3->setObjectName("PageControl3");
    English = new TDescriptionPanel(true);
    English->setObjectName("English");
    PageControl3->addTab(English, "English");
    WireDescriptionPanel(English);
    layout->addWidget(PageControl3);
    return page;
}

void TProductInformation::WireDescriptionPanel(TDescriptionPanel* panel) {
    connect(panel, &TDescriptionPanel::Changed, this, &TProductInformation::Modified);
    const std::pair<QLineEdit*, const char*> lines[] = {{panel->Keywords, "Keywords"},
                                                        {panel->Desc45, "Char_Desc_45"},
                                                        {panel->Desc80, "Char_Desc_80"}};
    for (auto [edit, tag] : lines) {
        Watch(edit, tag, panel);
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit1Change(edit); });
    }
    const std::pair<QPlainTextEdit*, const char*> memos[] = {{panel->Desc250, "Char_Desc_250"},
                                                             {panel->Desc450, "Char_Desc_450"},
                                                             {panel->Desc2000, "Char_Desc_2000"}};
    for (auto [memo, tag] : memos) {
        Watch(memo, tag, panel);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { Edit1Change(memo); });
    }
    connect(panel, &TDescriptionPanel::AddLanguage, this, &TProductInformation::Button12Click);
    connect(panel, &TDescriptionPanel::DeleteLanguage, this, &TProductInformation::Button22Click);
}

// Appends in the same order as the tabs, applies the compact heights when compact_ is set, and
// brings the new tab to the front.
void TProductInformation::CreateTab(const std::string& language) {
    auto* panel = new TDescriptionPanel(false);
    panel->setObjectName(Q(language));
    DescriptionTabs.push_back(panel);
    PageControl3->addTab(panel, Q(language));
    WireDescriptionPanel(panel);
    if (compact_) {
        panel->Compact(kCompactEditor.Desc250Height, kCompactEditor.Desc450Height,
                       kCompactEditor.Desc2000Height);
    }
    PageControl3->setCurrentWidget(panel);
}

// Removes from the back. Watch entries are dropped before delete so watched_ never holds a
// destroyed widget.
void TProductInformation::ClearTabs() {
    while (!DescriptionTabs.empty()) {
        TDescriptionPanel* panel = DescriptionTabs.back();
        PageControl3->removeTab(PageControl3->indexOf(panel));
        DescriptionTabs.pop_back();
        std::erase_if(watched_, [panel](const Watched& w) { return w.Panel == panel; });
        delete panel;
    }
}

void TProductInformation::Button12Click() {
    std::string language;
    if (!dialogs_.LanguageName(language))
        return;
    // Stores the widgets first, so typed text is kept. A tab is created only when AddLanguage
    // reports Added; any other outcome shows its message.
    StoreEditor();
    const AddLanguageResult result = AddLanguage(session_.Editor, language);
    if (result.Outcome != AddLanguageOutcome::Added) {
        ask_.Information(result.Message);
        return;
    }
    CreateTab(language);
    Modified();
}

void TProductInformation::Button22Click() {
    const int front = PageControl3->currentIndex();
    // 0 is English and -1 means no current tab.
    if (front <= 0) {
        ask_.Information(kEnglishCannotBeDeleted);
        return;
    }
    if (!ask_.YesNo(kConfirmDeleteLanguage))
        return;
    // Maps the tab to DescriptionTabs: tab 2 gives index 1, the second added language.
    const std::size_t index = static_cast<std::size_t>(front - 1);
    if (index >= DescriptionTabs.size())
        return;
    StoreEditor();
    DeleteTab(session_.Editor, index);
    // The tabs after it move up one place; the one in front goes with its texts.
    TDescriptionPanel* panel = DescriptionTabs[index];
    DescriptionTabs.erase(DescriptionTabs.begin() + static_cast<std::ptrdiff_t>(index));
    // The panel's fields leave the blink list and lose their error texts before their watch
    // entries go.
    for (const Watched& w : watched_) {
        if (w.Panel == panel)
            Flashing->DeleteFlashingField(w.Widget);
    }
    std::erase_if(watched_, [panel](const Watched& w) { return w.Panel == panel; });
    PageControl3->removeTab(front);
    panel->setParent(nullptr);  // its own button is still sending
    panel->deleteLater();
    // The removed tab may have been last; with three tabs and tab 2 deleted, count is 2, so tab 1
    // comes to the front.
    PageControl3->setCurrentIndex(std::min(front, PageControl3->count() - 1));
    Modified();
}

}  // namespace product::ui
