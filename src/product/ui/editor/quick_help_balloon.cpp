#include "product/ui/editor/quick_help_balloon.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>

#include "product/ui/editor/description_panel.h"
#include "product/ui/editor/field_flashing.h"
#include "product/ui/editor/product_editor.h"

namespace product::ui {

namespace {

constexpr int kAreaTop = 7;
constexpr int kAreaWidth = 195;
constexpr int kHelpHeight = 146;
constexpr int kErrorTop = 154;
constexpr int kErrorHeight = 59;
constexpr int kTail = kAreaLeftPointingLeft - kAreaLeftPointingRight;
constexpr int kBadge = 22;

// Pure red is the part of a picture that is not there.
const QColor kTransparent(255, 0, 0);
const QColor kFill(255, 255, 225);
const QColor kBorder(112, 112, 112);

QTextEdit* Area(QWidget* parent, const char* name, const QColor& text) {
    auto* area = new QTextEdit(parent);
    area->setObjectName(name);
    area->setReadOnly(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    area->setFocusPolicy(Qt::NoFocus);
    area->setContextMenuPolicy(Qt::NoContextMenu);
    area->setTextInteractionFlags(Qt::NoTextInteraction);
    // The pointer over an area is the pointer over the balloon.
    area->setAttribute(Qt::WA_TransparentForMouseEvents);
    area->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    area->document()->setDocumentMargin(1);
    QFont font("Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    area->setFont(font);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, text);
    area->setPalette(palette);
    return area;
}

bool FieldToTheLeft(BalloonPicture picture) {
    return picture == BalloonPicture::FieldLeftAbove || picture == BalloonPicture::FieldLeftBelow;
}

bool FieldAbove(BalloonPicture picture) {
    return picture == BalloonPicture::FieldLeftAbove || picture == BalloonPicture::FieldRightAbove;
}

void DrawBalloon(QPainter& painter, BalloonPicture picture) {
    const bool left = FieldToTheLeft(picture);
    const bool above = FieldAbove(picture);
    const QRect body = left ? QRect(kTail, 0, kBalloonWidth - kTail, kBalloonHeight)
                            : QRect(0, 0, kBalloonWidth - kTail, kBalloonHeight);
    painter.setPen(kBorder);
    painter.setBrush(kFill);
    painter.drawRoundedRect(body.adjusted(0, 0, -1, -1), 8, 8);
    // The pointer reaches out from the body's side towards the field's edge.
    const int edge = left ? body.left() : body.right();
    const int tipX = left ? 0 : kBalloonWidth - 1;
    const int tipY = above ? 9 : kBalloonHeight - 3;
    const int baseTop = above ? 8 : kBalloonHeight - 34;
    const int baseBottom = above ? 30 : kBalloonHeight - 12;
    painter.drawPolygon(
        QPolygon({QPoint(tipX, tipY), QPoint(edge, baseTop), QPoint(edge, baseBottom)}));
    painter.setPen(Qt::NoPen);
    painter.drawRect(left ? edge : edge - 2, baseTop + 2, 3, baseBottom - baseTop - 3);
}

void DrawIdle(QPainter& painter, BalloonPicture last) {
    // A small sign where the last balloon pointed from: help is there when a field is pointed.
    const int x = FieldToTheLeft(last) ? 0 : kBalloonWidth - kBadge;
    const int y = FieldAbove(last) ? 0 : kBalloonHeight - kBadge;
    const QRect badge(x, y, kBadge - 1, kBadge - 1);
    painter.setPen(kBorder);
    painter.setBrush(kFill);
    painter.drawEllipse(badge);
    QFont font("Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 70, 160));
    painter.drawText(badge, Qt::AlignCenter, "?");
}

}  // namespace

TForm18::TForm18(QWidget& window, std::function<bool()> quickTips)
    : QWidget(&window),
      HelpArea(Area(this, "HelpArea", Qt::black)),
      ErrorArea(Area(this, "ErrorArea", Qt::red)),
      window_(window),
      quickTips_(std::move(quickTips)) {
    setObjectName("Form18");
    setFocusPolicy(Qt::NoFocus);
    resize(kBalloonWidth, kBalloonHeight);
    hide();
}

void TForm18::Attach(TProductInformation& editor, QTabWidget* mainPages) {
    editor_ = &editor;
    RefreshFields();
    // Every widget's pointer moves pass here, whether or not it tracks the mouse; so do the
    // window's own events.
    qApp->installEventFilter(this);
    connect(editor.PageControl2, &QTabWidget::currentChanged, this, &TForm18::GoIdle);
    if (mainPages)
        connect(mainPages, &QTabWidget::currentChanged, this, &TForm18::GoIdle);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    Blank();
            });
}

void TForm18::RefreshFields() {
    fields_.clear();
    knownTabs_.clear();
    if (!editor_)
        return;
    knownTabs_ = editor_->DescriptionTabs;
    const int tabs = static_cast<int>(knownTabs_.size());
    for (const std::string& tag : QuickHelpFields()) {
        for (int tab = -1; tab < tabs; ++tab) {
            if (QWidget* widget = editor_->FieldWidget({tag, tab}))
                fields_.push_back({widget, tag});
        }
    }
}

const TForm18::Field* TForm18::Find(const QWidget* widget) const {
    for (const Field& field : fields_) {
        if (field.Widget && field.Widget == widget)
            return &field;
    }
    return nullptr;
}

bool TForm18::OverEditor(const QWidget* widget) const {
    return editor_ && (widget == editor_ || editor_->isAncestorOf(widget));
}

QWidget* TForm18::FieldAt(QWidget* widget) {
    if (!OverEditor(widget))
        return nullptr;
    // Language tabs come and go, and a new tab's fields may take a deleted one's place.
    const bool gone = std::any_of(fields_.begin(), fields_.end(),
                                  [](const Field& field) { return field.Widget.isNull(); });
    if (gone || editor_->DescriptionTabs != knownTabs_)
        RefreshFields();
    for (QWidget* w = widget; w && w != editor_; w = w->parentWidget()) {
        if (Find(w))
            return w;
    }
    return nullptr;
}

bool TForm18::AboutLastField(QWidget* widget, QEvent* event) {
    QWidget* last = lastField_;
    if (!last)
        return false;
    if (widget == last && TFieldFlashing::IsErrorTextChange(event)) {
        const bool hasError = !TFieldFlashing::ErrorText(last).isEmpty();
        if (state_.FieldChecked(last, hasError, !quickTips_ || quickTips_()))
            ErrorArea->setPlainText(TFieldFlashing::ErrorText(last));
        Render();
        return true;
    }
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // A scrolled page, a new layout or another page in front moves the field or hides it.
            if (widget == last || widget->isAncestorOf(last)) {
                Render();
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool TForm18::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && AboutLastField(static_cast<QWidget*>(watched), event))
        return false;
    if (watched == &window_) {
        if (event->type() == QEvent::WindowDeactivate)
            GoIdle();
        else if (event->type() == QEvent::Resize && isVisible())
            Render();
        return false;
    }
    if (event->type() != QEvent::MouseMove || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A move is seen once, by the widget under the pointer; its parents may see it again.
    if (widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
        return false;
    if (widget == this || isAncestorOf(widget)) {
        Panel18MouseMove();
    } else if (OverEditor(widget)) {
        if (QWidget* field = FieldAt(widget))
            Edit1MouseMove(field);
        else
            Panel18MouseMove();
    }
    return false;
}

void TForm18::Edit1MouseMove(QWidget* field) {
    if (!field)
        return;
    PointedField pointed;
    pointed.Field = field;
    const QPoint at = field->mapTo(&window_, QPoint(0, 0));
    pointed.Rect = {at.x(), at.y(), field->width(), field->height()};
    pointed.HasErrorText = !TFieldFlashing::ErrorText(field).isEmpty();
    QuickHelpEnvironment environment;
    environment.QuickTips = !quickTips_ || quickTips_();
    environment.ApplicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    environment.WindowWidth = window_.width();
    environment.WindowHeight = window_.height();
    if (state_.Edit1MouseMove(pointed, environment))
        AddQuickHelp(field);
    if (state_.LastField() == field)
        lastField_ = field;
    Render();
}

void TForm18::Panel18MouseMove() {
    state_.Panel18MouseMove(!quickTips_ || quickTips_());
    Render();
}

void TForm18::GoIdle() {
    state_.GoIdle(!quickTips_ || quickTips_());
    Render();
}

void TForm18::Blank() {
    state_.Blank();
    Render();
}

void TForm18::AddQuickHelp(QWidget* field) {
    HelpArea->clear();
    ErrorArea->clear();
    const Field* known = Find(field);
    QStringList lines;
    if (known) {
        for (const std::string& line : QuickHelpLines(known->Tag))
            lines.push_back(QString::fromStdString(line));
    }
    HelpArea->setPlainText(lines.join('\n'));
    ErrorArea->setPlainText(TFieldFlashing::ErrorText(field));
}

QPixmap TForm18::PictureFor(BalloonPicture picture) const {
    QPixmap pixmap(kBalloonWidth, kBalloonHeight);
    pixmap.fill(kTransparent);
    {
        QPainter painter(&pixmap);
        if (picture == BalloonPicture::Idle)
            DrawIdle(painter, state_.LastBalloon());
        else if (picture != BalloonPicture::Empty)
            DrawBalloon(painter, picture);
    }
    pixmap.setMask(pixmap.createMaskFromColor(kTransparent, Qt::MaskInColor));
    return pixmap;
}

void TForm18::Render() {
    // The balloon and the idle sign stand beside the last field, wherever it is now, and only
    // while it is on screen (its page in front, not scrolled out of sight).
    QWidget* last = lastField_;
    const bool fieldAway = !last || !last->isVisibleTo(&window_) || last->visibleRegion().isEmpty();
    if (!fieldAway) {
        const QPoint at = last->mapTo(&window_, QPoint(0, 0));
        state_.Follow({at.x(), at.y(), last->width(), last->height()}, window_.width(),
                      window_.height());
    }
    const BalloonPicture picture = state_.Picture();
    // The idle sign belongs beside the editor's fields, not over the other pages.
    const bool idleAway =
        picture == BalloonPicture::Idle && (!editor_ || !editor_->isVisibleTo(&window_));
    if (!state_.Visible() || !state_.Placed() || picture == BalloonPicture::Empty || idleAway ||
        fieldAway) {
        hide();
        return;
    }
    picture_ = PictureFor(picture);
    setMask(picture_.mask());
    const bool balloon = picture != BalloonPicture::Idle;
    HelpArea->setVisible(balloon);
    ErrorArea->setVisible(balloon);
    HelpArea->setGeometry(state_.AreaLeft(), kAreaTop, kAreaWidth, kHelpHeight);
    ErrorArea->setGeometry(state_.AreaLeft(), kErrorTop, kAreaWidth, kErrorHeight);
    // A window made smaller since keeps the balloon inside all the same.
    const int left = std::max(0, std::min(state_.Left(), window_.width() - width()));
    const int top = std::max(0, std::min(state_.Top(), window_.height() - height()));
    move(left, top);
    show();
    raise();
    update();
}

void TForm18::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

}  // namespace product::ui
