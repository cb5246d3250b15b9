#pragma once

#include <QAbstractSpinBox>

namespace product::ui {

// A "Maximum commission rate:" field: any text, as stored or typed, with an up-down that
// steps the whole percent it holds between 0 and 100.
class TRateBox : public QAbstractSpinBox {
    Q_OBJECT
  public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;

    explicit TRateBox(QWidget* parent = nullptr);

    QString Text() const;
    // Shows the text unchanged; a whole number also moves the up-down.
    void SetText(const QString& text);
    // Where the up-down stands.
    int Position() const { return position_; }

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void TextChanged();

  protected:
    StepEnabled stepEnabled() const override;

  private:
    // The percent the up-down steps from: the text's whole number, else its position.
    int Base() const;

    int position_ = kMinimum;
};

}  // namespace product::ui
