/*
 * Keeps the list of failed editor fields and makes them blink. The error text, the tab image and
 * the highlight state are stored as dynamic properties on the widgets, so they exist apart from
 * the list. A one-second timer flips every tab page that holds a listed field, at any nesting
 * depth, between a white and a red dot. It turns listed fields yellow on a tick where some page
 * went red. Entries are QPointers, so destroyed widgets become null; the timer purges them and the
 * other loops skip them.
 */
#include "product/ui/editor/field_flashing.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

namespace product::ui {

namespace {

constexpr const char* kErrorText = "ErrorText";
constexpr const char* kTabImage = "TabImage";
constexpr const char* kHighlighted = "Highlighted";

// A 12×12 transparent pixmap with an antialiased 10-pixel circle: grey outline, filled with the
// given colour.
QIcon Dot(const QColor& colour) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

}  // namespace

TFieldFlashing::TFieldFlashing(QObject* parent) : QObject(parent) {
    // Index 0 is the white dot and 1 the red. SetTabImage indexes this array directly with the
    // image value.
    images_[0] = Dot(QColor(255, 255, 255));
    images_[1] = Dot(QColor(230, 0, 0));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TFieldFlashing::FlashTimerTimer);
    // The timer runs from construction, even with no fields; FlashTimerTimer returns early when
    // the list is empty.
    timer_.start();
}

QString TFieldFlashing::ErrorText(const QWidget* field) {
    return field ? field->property(kErrorText).toString() : QString();
}

void TFieldFlashing::SetErrorText(QWidget* field, const QString& text) {
    field->setProperty(kErrorText, text);
}

bool TFieldFlashing::IsErrorTextChange(const QEvent* event) {
    return event->type() == QEvent::DynamicPropertyChange &&
           static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName() == kErrorText;
}

// True when the field is not yet listed, so callers add it only on true.
bool TFieldFlashing::CheckIfExists(const QWidget* field) const {
    return std::none_of(fields_.begin(), fields_.end(),
                        [field](const QPointer<QWidget>& f) { return f == field; });
}

void TFieldFlashing::AddFlashingField(QWidget* field) {
    fields_.emplace_back(field);
}

// Removes only the first matching entry. The field's tab pages lose their image and the field
// loses its highlight. Its error text is cleared whether it was listed or not.
void TFieldFlashing::DeleteFlashingField(QWidget* field) {
    auto it = std::find_if(fields_.begin(), fields_.end(),
                           [field](const QPointer<QWidget>& f) { return f == field; });
    if (it != fields_.end()) {
        fields_.erase(it);
        if (field) {
            for (auto [tabs, page] : TabPagesOf(field))
                SetTabImage(tabs, page, -1);
            SetHighlight(field, false);
        }
    }
    if (field)
        SetErrorText(field, {});
}

// Each pass removes one entry, so the loop ends. Null entries are popped directly; others go
// through DeleteFlashingField, which may erase an earlier duplicate instead.
void TFieldFlashing::DeleteAll() {
    while (!fields_.empty()) {
        QPointer<QWidget> last = fields_.back();
        if (last)
            DeleteFlashingField(last);
        else
            fields_.pop_back();
    }
}

void TFieldFlashing::Forget() {
    // Their error texts stay; a forgotten field must not keep blinking colours it can no
    // longer lose.
    for (const QPointer<QWidget>& field : fields_) {
        if (!field)
            continue;
        for (auto [tabs, page] : TabPagesOf(field))
            SetTabImage(tabs, page, -1);
        SetHighlight(field, false);
    }
    fields_.clear();
}

bool TFieldFlashing::Empty() const {
    return fields_.empty();
}

std::vector<QWidget*> TFieldFlashing::Fields() const {
    std::vector<QWidget*> fields;
    for (const QPointer<QWidget>& f : fields_) {
        if (f)
            fields.push_back(f);
    }
    return fields;
}

// A tab page is found as a widget whose parent is a QStackedWidget inside a QTabWidget. Pairs come
// innermost first, so a field in a description panel nested inside another tab widget yields two
// pairs.
std::vector<std::pair<QTabWidget*, QWidget*>> TFieldFlashing::TabPagesOf(QWidget* field) {
    std::vector<std::pair<QTabWidget*, QWidget*>> pages;
    for (QWidget* w = field; w && w->parentWidget(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            pages.emplace_back(tabs, w);
    }
    return pages;
}

// Pages never given an image report -1.
int TFieldFlashing::TabImage(const QWidget* page) {
    const QVariant image = page->property(kTabImage);
    return image.isValid() ? image.toInt() : -1;
}

bool TFieldFlashing::Highlighted(const QWidget* field) {
    return field->property(kHighlighted).toBool();
}

// The property is stored even when the page is not in tabs, so TabImage still follows it.
void TFieldFlashing::SetTabImage(QTabWidget* tabs, QWidget* page, int image) {
    page->setProperty(kTabImage, image);
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabIcon(index, image < 0 ? QIcon() : images_[image]);
}

void TFieldFlashing::SetHighlight(QWidget* field, bool on) {
    field->setProperty(kHighlighted, on);
    // The field's own palette goes back to what it inherits when the blink is off.
    if (!on) {
        field->setPalette(QPalette());
        return;
    }
    QPalette palette = field->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setColor(role, Qt::yellow);
    field->setPalette(palette);
}

// Pages are deduplicated, so a page holding two failed fields flips once per tick. For example,
// pages at -1 go red and the fields turn yellow; on the next tick they go white and the fields go
// plain. on is set only inside the page loop, so fields outside any tab page light up only
// alongside a page that turns red.
void TFieldFlashing::FlashTimerTimer() {
    std::erase_if(fields_, [](const QPointer<QWidget>& f) { return f.isNull(); });
    if (fields_.empty())
        return;
    std::vector<std::pair<QTabWidget*, QWidget*>> pages;
    for (const QPointer<QWidget>& field : fields_) {
        for (const auto& page : TabPagesOf(field)) {
            if (std::find(pages.begin(), pages.end(), page) == pages.end())
                pages.push_back(page);
        }
    }
    bool on = false;
    for (auto [tabs, page] : pages) {
        if (TabImage(page) >= 1) {
            SetTabImage(tabs, page, 0);
        } else {
            SetTabImage(tabs, page, 1);
            on = true;
        }
    }
    for (const QPointer<QWidget>& field : fields_)
        SetHighlight(field, on);
}

}  // namespace product::ui
