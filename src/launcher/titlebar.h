#pragma once

#include <QObject>

class QWidget;

// Shows or removes the owner window's title bar.
class TTitlebar : public QObject {
    Q_OBJECT
  public:
    explicit TTitlebar(QWidget* owner);

    bool Visible() const { return visible_; }
    void SetVisible(bool value);

  private:
    void HideCaption();
    void ShowCaption();

    QWidget* owner_;
    bool visible_ = true;
};
