#pragma once

#include <functional>

#include <QTabBar>
#include <QTabWidget>

// The tab row of the main page control: the user's clicks, keys and wheel turns that would
// change the page are first put to the guard.
class GuardedTabBar : public QTabBar {
    Q_OBJECT
  public:
    using Guard = std::function<bool(int from, int to)>;
    explicit GuardedTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
    void SetGuard(Guard guard) { guard_ = std::move(guard); }
    bool Allowed(int to) const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    Guard guard_;
};

// The main page control `Product`. Page changes made by the program (setCurrentIndex) are
// never refused; those the user asks for pass the guard first.
class MainPageControl : public QTabWidget {
    Q_OBJECT
  public:
    explicit MainPageControl(QWidget* parent = nullptr);
    void SetGuard(GuardedTabBar::Guard guard);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    GuardedTabBar* bar_;
};
