#include "launcher/titlebar.h"

#include <QWidget>

TTitlebar::TTitlebar(QWidget* owner) : QObject(owner), owner_(owner) {}

void TTitlebar::SetVisible(bool value) {
    if (value)
        ShowCaption();
    else
        HideCaption();
    visible_ = value;
}

void TTitlebar::HideCaption() {
    if (!owner_ || owner_->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    owner_->setWindowFlag(Qt::FramelessWindowHint, true);
}

void TTitlebar::ShowCaption() {
    if (visible_ || !owner_)
        return;
    owner_->setWindowFlag(Qt::FramelessWindowHint, false);
}
