#pragma once

#include <functional>

#include <QDialog>
#include <QElapsedTimer>

#include "app/loading_sequence.h"

class QLabel;

// The "Loading necessary files" window, shown without blocking while the site database loads.
class TForm23 : public QDialog, public app::ILoadingView {
    Q_OBJECT
  public:
    TForm23(std::function<void()> showFirstPage, QWidget* parent = nullptr);

    void Open() override;
    void SetLabel1(const std::string& text) override;
    void SetLabel2(const std::string& text) override;
    void Close() override;
    void ShowFirstPage() override;

  private:
    // The labels are painted at once, but no more often than an eye can follow: a site
    // database loads thousands of sites in a second.
    void PaintLabels();

    std::function<void()> showFirstPage_;
    QLabel* label1_;
    QLabel* label2_;
    QElapsedTimer painted_;
};
