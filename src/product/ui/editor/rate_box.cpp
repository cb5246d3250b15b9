#include "product/ui/editor/rate_box.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace product::ui {

namespace {

int Clamp(int value) {
    return std::clamp(value, TRateBox::kMinimum, TRateBox::kMaximum);
}

}  // namespace

TRateBox::TRateBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TRateBox::TextChanged);
}

QString TRateBox::Text() const {
    return lineEdit()->text();
}

void TRateBox::SetText(const QString& text) {
    bool whole = false;
    const int value = text.toInt(&whole);
    if (whole)
        position_ = Clamp(value);
    lineEdit()->setText(text);
}

int TRateBox::Base() const {
    bool whole = false;
    const int value = Text().trimmed().toInt(&whole);
    return whole ? Clamp(value) : position_;
}

void TRateBox::stepBy(int steps) {
    position_ = Clamp(Base() + steps);
    lineEdit()->setText(QString::number(position_));
}

QSize TRateBox::sizeHint() const {
    // Room for a rate such as "100.00" beside the arrows.
    ensurePolished();
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("100.00")) + 8;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option,
                                     QSize(width, lineEdit()->sizeHint().height()), this);
}

QAbstractSpinBox::StepEnabled TRateBox::stepEnabled() const {
    const int base = Base();
    StepEnabled enabled = StepNone;
    if (base > kMinimum)
        enabled |= StepDownEnabled;
    if (base < kMaximum)
        enabled |= StepUpEnabled;
    return enabled;
}

}  // namespace product::ui
