#include "app/ui/main/main_page_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

bool GuardedTabBar::Allowed(int to) const {
    const int from = currentIndex();
    if (to < 0 || to >= count() || to == from)
        return true;
    return !guard_ || guard_(from, to);
}

void GuardedTabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !Allowed(tabAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void GuardedTabBar::keyPressEvent(QKeyEvent* event) {
    const int current = currentIndex();
    int to = current;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            to = current - 1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            to = current + 1;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = count() - 1;
            break;
        default:
            break;
    }
    if (!Allowed(to)) {
        event->accept();
        return;
    }
    QTabBar::keyPressEvent(event);
}

void GuardedTabBar::wheelEvent(QWheelEvent* event) {
    const int step = event->angleDelta().y() > 0 ? -1 : 1;
    if (!Allowed(currentIndex() + step)) {
        event->accept();
        return;
    }
    QTabBar::wheelEvent(event);
}

MainPageControl::MainPageControl(QWidget* parent)
    : QTabWidget(parent), bar_(new GuardedTabBar(this)) {
    setTabBar(bar_);
}

void MainPageControl::SetGuard(GuardedTabBar::Guard guard) {
    bar_->SetGuard(std::move(guard));
}

void MainPageControl::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and its relatives move between the pages with wrap-around.
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const int n = count();
    int to = -1;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown)) {
        to = (currentIndex() + 1) % n;
    } else if (ctrl && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp)) {
        to = (currentIndex() + n - 1) % n;
    }
    if (n > 0 && to >= 0 && !bar_->Allowed(to)) {
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
