/*
 * Runs the product editor's field checks from the widgets. Watch installs an event filter, so
 * losing focus checks a field and records a failure, while typing checks it again only once it
 * already shows an error. Each watched widget maps to a FieldRef made of its tag and a
 * description-tab number. A check stores the widgets into session_.Editor, runs
 * product::ExamineField, writes back any value the check changed, and passes the result to
 * Flashing. ExamineErrors does the same for the whole record and reports whether no field failed.
 */
#include "product/ui/editor/product_editor.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "product/product_lists.h"
#include "product/product_session.h"
#include "product/ui/editor/field_flashing.h"
#include "product/ui/editor/pages/editor_widgets.h"

namespace product::ui {

using namespace editor_widgets;

// Adds an entry of widget, tag and panel, and filters the widget's events so focus loss reaches
// eventFilter. A widget watched twice gets two entries, and Find returns the first of them.
void TProductInformation::Watch(QWidget* widget, const std::string& tag, TDescriptionPanel* panel) {
    watched_.push_back({widget, tag, panel});
    widget->installEventFilter(this);
}

const TProductInformation::Watched* TProductInformation::Find(const QWidget* widget) const {
    for (const Watched& w : watched_) {
        if (w.Widget == widget)
            return &w;
    }
    return nullptr;
}

// English and panel-less fields get tab -1; other panels get their index in DescriptionTabs. With
// DescriptionTabs {German, French}, a French Keywords edit gives {"Keywords", 1}.
FieldRef TProductInformation::RefOf(const Watched& watched) const {
    int tab = -1;
    if (watched.Panel && watched.Panel != English) {
        auto it = std::find(DescriptionTabs.begin(), DescriptionTabs.end(), watched.Panel);
        tab = static_cast<int>(it - DescriptionTabs.begin());
    }
    return {watched.Tag, tab};
}

// A linear scan that returns the first match or null. It compares tags first so RefOf's tab search
// runs only on likely matches.
QWidget* TProductInformation::FieldWidget(const FieldRef& field) const {
    for (const Watched& w : watched_) {
        if (w.Widget && w.Tag == field.Tag && RefOf(w) == field)
            return w.Widget;
    }
    return nullptr;
}

// The state combo goes through ComboBox14Exit, which normalises the typed state before checking.
// The event is always passed on and never consumed.
bool TProductInformation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget == state_)
            ComboBox14Exit();
        else if (widget && Find(widget))
            Edit1Exit(widget);
    }
    return QWidget::eventFilter(watched, event);
}

CheckContext TProductInformation::Context() const {
    CheckContext context;
    context.OperatorMode = OperatorMode;
    context.OtherText = OtherText;
    return context;
}

// Only QLineEdit widgets are refreshed. filling_ is saved and restored, not cleared, so a call
// made during an outer fill keeps suppressing Edit1Change for the textChanged that setText emits.
void TProductInformation::ShowValue(QWidget* widget, const FieldRef& field) {
    const std::string* text = TextField(session_.Editor, field);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!text || !edit)
        return;
    const bool filling = filling_;
    filling_ = true;
    edit->setText(Q(*text));
    filling_ = filling;
}

// Both branches set the error text. A failing field joins the blink list only when recording and
// not yet listed, because CheckIfExists is true for unlisted fields.
void TProductInformation::Apply(QWidget* widget, const FieldCheck& check, bool recording) {
    if (check.Passed()) {
        Flashing->DeleteFlashingField(widget);
        return;
    }
    if (recording && Flashing->CheckIfExists(widget))
        Flashing->AddFlashingField(widget);
    TFieldFlashing::SetErrorText(widget, Q(check.Message));
}

// Runs on every text change of a watched widget. Nothing happens while values are being filled in
// programmatically.
void TProductInformation::Edit1Change(QWidget* field) {
    if (filling_)
        return;
    const bool other =
        std::find(otherFields_.begin(), otherFields_.end(), field) != otherFields_.end();
    if (!other)
        Modified();  // the accounts save their own fields
    const Watched* watched = Find(field);
    if (!watched)
        return;
    const std::string tag = watched->Tag;
    if (tag == "Program_Version")
        session_.VersionChanged = true;
    // Editing a field tied to a code type ticks the radio button whose entry in CodeTypes() equals
    // that type.
    if (const char* codeType = CodeTypeOfField(tag)) {
        for (std::size_t i = 0; i < codeTypes_.size(); ++i) {
            if (CodeTypes()[i] == codeType)
                codeTypes_[i]->setChecked(true);
        }
    }
    // Affiliate ID fields re-derive their reseller's support box and refresh the site list, using
    // the live widget texts.
    if (RefreshesAffiliateMarks(tag)) {
        if (const std::optional<Reseller> reseller = ResellerOfField(tag))
            UpdateAffiliateBox(*reseller);
        TabSheet19Show();
    }
    // Only fields already showing an error are checked again, and without recording. A corrected
    // value loses its mark while typing, but a new error does not blink before the field is left.
    if (!TFieldFlashing::ErrorText(field).isEmpty())
        ExamineField(field, false);
}

void TProductInformation::Edit1Exit(QWidget* field) {
    ExamineField(field, true);
}

void TProductInformation::ExamineField(QWidget* field, bool recording) {
    const Watched* watched = Find(field);
    if (!watched)
        return;
    // The record must hold the widget's current text before product::ExamineField reads it.
    StoreEditor();
    const FieldRef ref = RefOf(*watched);
    const FieldCheck check = product::ExamineField(session_.Editor, ref, Context());
    if (check.Changed)
        ShowValue(field, ref);
    Apply(field, check, recording);
    if (const char* next = FollowUpField(ref.Tag)) {
        // The price in another currency brings its currency code along, as if edited.
        Modified();
        if (QWidget* other = FieldWidget({next, -1}))
            ExamineField(other, recording);
    }
}

// Forget empties the list but keeps the error texts, so every failing visit is listed again by
// Apply. Visits without a widget are skipped. The return is true only when nothing was listed.
bool TProductInformation::ExamineErrors(bool skipLocalFiles) {
    StoreEditor();
    Flashing->Forget();
    const ExamineResult result = product::ExamineErrors(session_.Editor, skipLocalFiles, Context());
    for (const FieldVisit& visit : result.Visits) {
        QWidget* widget = FieldWidget(visit.Field);
        if (!widget)
            continue;
        if (visit.Check.Changed)
            ShowValue(widget, visit.Field);
        Apply(widget, visit.Check, true);
    }
    if (result.Modified)
        Modified();
    return Flashing->Empty();
}

// Every field the record reports with tag marks gets kTagMarksMessage and is listed. The return is
// true only when there are none.
bool TProductInformation::CheckTagMarks() {
    const std::vector<FieldRef> fields = FieldsWithTagMarks(session_.Editor);
    for (const FieldRef& field : fields) {
        if (QWidget* widget = FieldWidget(field))
            Apply(widget, FieldCheck{kTagMarksMessage, false}, true);
    }
    return fields.empty();
}

// Fields listed in otherFields_ skip Modified in Edit1Change. Only a QLineEdit gets a change
// connection here.
void TProductInformation::WatchOtherField(QWidget* field, const std::string& tag) {
    Watch(field, tag);
    otherFields_.push_back(field);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit1Change(edit); });
}

// Reads the live text of the untabbed field with this tag. It returns "" when no such field exists
// or it is not a QLineEdit.
std::string TProductInformation::FieldText(const char* tag) const {
    const auto* edit = qobject_cast<const QLineEdit*>(FieldWidget({tag, -1}));
    return edit ? edit->text().toStdString() : std::string();
}

}  // namespace product::ui
